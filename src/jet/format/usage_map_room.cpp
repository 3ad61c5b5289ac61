// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/usage_map.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "jet/format/change_refusal.h"
#include "jet/format/data_page.h"

namespace kolmar::jet::format {

namespace {

std::uint32_t stretchOf(std::uint32_t page) { return page / kPagesPerMapPage; }

std::string pagesFrom(std::uint32_t stretch) { return "pages " + std::to_string(std::uint64_t{stretch} * kPagesPerMapPage) + " on"; }

// The pages an inline map lists, ascending.
std::vector<std::uint32_t> inlinePages(const PageFile& file, const UsageMapRow& row) {
    std::vector<std::uint32_t> pages;
    for (std::uint64_t page : inlineMapPages(row.bytes(file)))
        if (page <= UINT32_MAX) pages.push_back(static_cast<std::uint32_t>(page));
    return pages;
}

// Sets the bits the map holds of `pages` and, as `rules` say, of the pages of [first, end) from
// the end of the file on.
void setBits(PageFile& file, const UsageMapRow& row, const std::vector<std::uint32_t>& pages, const UsageMapRules& rules,
             std::uint64_t first, std::uint64_t end) {
    for (std::uint32_t page : pages)
        if (const std::optional<UsageMapBit> at = usageMapBit(file, row, page)) setBit(file, *at, true);
    if (rules.setFromTheFileEnd)
        for (std::uint64_t page = std::max<std::uint64_t>(first, file.pageCount()); page < end && page <= UINT32_MAX; ++page)
            setBit(file, *usageMapBit(file, row, static_cast<std::uint32_t>(page)), true);
}

// A reference map's bitmap pages for `stretches` (ascending) where it has none; refused when the
// row cannot name one of them or an entry names a page that is no bitmap page.
Room addBitmapPages(PageFile& file, const UsageMapRow& row, const std::set<std::uint32_t>& stretches, const UsageMapRules& rules) {
    std::vector<std::uint32_t> missing;
    for (std::uint32_t stretch : stretches) {
        if (!row.namesStretch(stretch)) return {"has no room to name a bitmap page for " + pagesFrom(stretch), 0};
        const std::uint32_t named = get32(std::as_const(file).page(row.page).data() + row.entryOf(stretch));
        if (named == 0) {
            missing.push_back(stretch);
        } else if (named >= file.pageCount() || std::as_const(file).page(named)[0] != kUsageMapPage) {
            return {"takes page " + std::to_string(named) + " for the bitmap page of " + pagesFrom(stretch) + ", which it is not", 0};
        }
    }
    for (std::uint32_t stretch : missing) {
        const std::uint32_t bitmap = file.allocate();
        Page& page = file.page(bitmap);
        page[0] = kUsageMapPage;
        page[1] = kPageMark;
        put32(file.page(row.page).data() + row.entryOf(stretch), bitmap);
    }
    // Set once every bitmap page is allocated: an appended one moves the end of the file.
    for (std::uint32_t stretch : missing)
        setBits(file, row, {}, rules, std::uint64_t{stretch} * kPagesPerMapPage, std::uint64_t{stretch + 1} * kPagesPerMapPage);
    return {"", static_cast<std::uint32_t>(missing.size())};
}

// An inline map's window moved to `start`: the pages it listed that the window still holds stay
// listed.
void moveWindow(PageFile& file, const UsageMapRow& row, std::uint32_t start, const std::vector<std::uint32_t>& listed,
                const UsageMapRules& rules) {
    Page& holder = file.page(row.page);
    std::fill(holder.begin() + static_cast<std::ptrdiff_t>(row.start + kInlineMapStartOffset),
              holder.begin() + static_cast<std::ptrdiff_t>(row.end), 0);
    put32(holder.data() + row.start + kInlineMapStartOffset, start);
    setBits(file, row, listed, rules, start, std::uint64_t{start} + row.windowPages());
}

// An inline map turned into a reference map with bitmap pages for `stretches`, each of which its
// row names: the pages it listed in those stretches stay listed.
Room turnIntoReference(PageFile& file, const UsageMapRow& row, const std::set<std::uint32_t>& stretches,
                       const std::vector<std::uint32_t>& listed, const UsageMapRules& rules) {
    Page& holder = file.page(row.page);
    holder[row.start] = kReferenceUsageMap;
    std::fill(holder.begin() + static_cast<std::ptrdiff_t>(row.start + kReferenceMapPagesOffset),
              holder.begin() + static_cast<std::ptrdiff_t>(row.end), 0);
    const Room room = addBitmapPages(file, row, stretches, rules);
    setBits(file, row, listed, rules, 0, 0);
    return room;
}

// The stretches of `pages` and `more`, as `rules` say with the first.
std::set<std::uint32_t> stretchesOf(const std::vector<std::uint32_t>& pages, const std::vector<std::uint32_t>& more,
                                    const UsageMapRules& rules) {
    std::set<std::uint32_t> stretches;
    if (rules.mapTheFirstStretch) stretches.insert(0);
    for (std::uint32_t page : pages) stretches.insert(stretchOf(page));
    for (std::uint32_t page : more) stretches.insert(stretchOf(page));
    return stretches;
}

}  // namespace

Room giveRoom(PageFile& file, const UsageMapRow& row, const RoomWanted& wanted, const UsageMapRules& rules) {
    if (row.end < row.start + kInlineMapBitsOffset) return {"is cut short", 0};
    const std::uint8_t kind = std::as_const(file).page(row.page)[row.start];
    if (kind == kReferenceUsageMap) return addBitmapPages(file, row, stretchesOf(wanted.held, wanted.cleared, rules), rules);
    if (kind != kInlineUsageMap) return {"is of an unknown kind " + std::to_string(kind), 0};

    // An inline map: its window stays where it holds the pages wanted.
    const std::uint64_t window = row.windowPages();
    const std::uint64_t start = get32(std::as_const(file).page(row.page).data() + row.start + kInlineMapStartOffset);
    const auto inWindow = [&](std::uint32_t page) { return page >= start && page - start < window; };
    if (std::all_of(wanted.held.begin(), wanted.held.end(), inWindow) &&
        std::all_of(wanted.cleared.begin(), wanted.cleared.end(), [&](std::uint32_t page) { return page < start + window; }))
        return {};

    // Else it moves to start at the first page it must hold (at a multiple of 8, as Jet libraries
    // write it), if it then holds the last one and reaches as far as it must.
    const std::vector<std::uint32_t> listed = inlinePages(file, row);
    std::vector<std::uint32_t> kept = wanted.held;
    if (rules.listedPagesStay) kept.insert(kept.end(), listed.begin(), listed.end());
    std::sort(kept.begin(), kept.end());
    std::uint64_t reach = rules.coverTheWholeFile ? file.pageCount() : 0;
    if (!kept.empty()) reach = std::max<std::uint64_t>(reach, std::uint64_t{kept.back()} + 1);
    if (!wanted.cleared.empty()) reach = std::max<std::uint64_t>(reach, std::uint64_t{*std::max_element(wanted.cleared.begin(), wanted.cleared.end())} + 1);
    // A window that holds no page starts half a window before the page it reaches, leaving room
    // for the file to grow.
    const std::uint64_t moved = kept.empty() ? freeMapWindowStart(static_cast<std::uint32_t>(reach), static_cast<std::uint32_t>(window))
                                             : kept.front() / kInlineMapStartMultiple * kInlineMapStartMultiple;
    if (reach - moved <= window) {
        moveWindow(file, row, static_cast<std::uint32_t>(moved), listed, rules);
        return {};
    }

    // Else it turns into a reference map, with a bitmap page for each stretch that needs one.
    std::set<std::uint32_t> stretches = stretchesOf(kept, wanted.cleared, rules);
    if (rules.coverTheWholeFile && file.pageCount() > 0)
        for (std::uint32_t stretch = 0; stretch <= stretchOf(file.pageCount() - 1); ++stretch) stretches.insert(stretch);
    for (std::uint32_t stretch : stretches)
        if (!row.namesStretch(stretch)) return {"has no room to name a bitmap page for " + pagesFrom(stretch), 0};
    return turnIntoReference(file, row, stretches, listed, rules);
}

std::string addOwnedPage(PageFile& file, const UsageMapRow& row, std::uint32_t page) {
    Room room = giveRoom(file, row, {{page}, {}}, kOwnedPagesRules);
    if (!room.refusal.empty()) return std::move(room.refusal);
    setBit(file, *usageMapBit(file, row, page), true);
    return {};
}

FreePageMap::FreePageMap(PageFile& file, std::string displayName)
    : file_(file), name_(std::move(displayName)) {
    // Page 1 without a map of either kind Jet writes is damaged (another page written over it).
    const auto damaged = [&](const std::string& why) { throw damagedFile(name_, "its map of free pages (page 1) " + why); };
    const Page& page = std::as_const(file).page(kGlobalUsageMapPage);
    if (page[0] != kDataPage || rowCountOf(page, kLayout) == 0) damaged("holds no rows");
    // The first row of the page, which runs to the page's end.
    row_ = {kGlobalUsageMapPage, rowStartOf(page, kLayout, 0), kPageSize};
    if (row_.start < kLayout.dataPageHeaderSize + 2 || row_.start + kInlineMapBitsOffset > row_.end) damaged("lies outside its page");
    if (page[row_.start] != kInlineUsageMap && page[row_.start] != kReferenceUsageMap)
        damaged("is of an unknown kind " + std::to_string(page[row_.start]));
}

void FreePageMap::refuse(const std::string& why) const { throw changeRefusal(name_, "its map of free pages (page 1) " + why); }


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
