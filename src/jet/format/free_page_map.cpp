// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/free_page_map.h"

#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "jet/change/change_refusal.h"
#include "jet/change/page_ownership.h"
#include "jet/format/usage_map_room.h"

namespace kolmar::jet::format {

FreePageMap::FreePageMap(PageFile& file, std::string displayName)
    : file_(file), name_(std::move(displayName)) {
    // Page 1 without a map of either kind Jet writes is damaged (another page written over it).
    const auto damaged = [&](const std::string& why) { throw change::damagedFile(name_, "its map of free pages (page 1) " + why); };
    const Page& page = std::as_const(file).page(kGlobalUsageMapPage);
    if (page[0] != kDataPage || get16(page.data() + kLayout.rowCountOffset) == 0) damaged("holds no rows");
    // The first row of the page, which runs to the page's end.
    row_ = {kGlobalUsageMapPage, static_cast<std::size_t>(get16(page.data() + kLayout.dataPageHeaderSize) & kRowOffsetMask), kPageSize};
    if (row_.start < kLayout.dataPageHeaderSize + 2 || row_.start + kInlineMapBitsOffset > row_.end) damaged("lies outside its page");
    if (page[row_.start] != kInlineUsageMap && page[row_.start] != kReferenceUsageMap)
        damaged("is of an unknown kind " + std::to_string(page[row_.start]));
}

void FreePageMap::refuse(const std::string& why) const { throw change::changeRefusal(name_, "its map of free pages (page 1) " + why); }

std::optional<UsageMapBit> FreePageMap::locate(std::uint32_t page) const { return usageMapBit(file_, row_, page); }

bool FreePageMap::isFree(std::uint32_t page) const {
    const std::optional<UsageMapBit> at = locate(page);
    return at && isSet(file_, *at);
}

std::vector<std::uint32_t> FreePageMap::freePages(std::uint32_t end) const {
    std::vector<std::uint32_t> pages;
    for (std::uint32_t page = 0; page < end; ++page)
        if (isFree(page)) pages.push_back(page);
    return pages;
}

bool FreePageMap::markFree(std::uint32_t page) {
    const std::optional<UsageMapBit> at = locate(page);
    if (!at) return false;
    setBit(file_, *at, true);
    return true;
}

void FreePageMap::markUsed(std::uint32_t page) {
    if (const std::optional<UsageMapBit> at = locate(page)) setBit(file_, *at, false);
}

void FreePageMap::offerForReuse(std::vector<std::uint32_t> free, const std::vector<std::uint32_t>& freed) {
    free.insert(free.end(), freed.begin(), freed.end());
    file_.reuse(std::move(free));
}

void FreePageMap::recordChange() {
    // The map is given room for the pages left free and those handed out (the appended ones
    // among them) or given out for change, which were in use already. A bitmap page it takes
    // may be appended, into a stretch of its own: it is given room again until it takes none.
    Room room;
    do {
        room = giveRoom(file_, row_, {file_.unusedFreePages(), file_.changedPages()}, kFreePagesRules);
        if (!room.refusal.empty()) refuse(room.refusal);
    } while (room.pagesTaken > 0);
    const std::vector<std::uint32_t>& unused = file_.unusedFreePages();
    const std::set<std::uint32_t> left(unused.begin(), unused.end());
    for (std::uint32_t page : file_.changedPages())
        if (!left.count(page)) markUsed(page);
    for (std::uint32_t page : left)
        if (!markFree(page)) throw std::logic_error("the map of free pages has no room for page " + std::to_string(page));
}

}  // namespace kolmar::jet::format
