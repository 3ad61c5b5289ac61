// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/writer/free_page_map.h"

#include <string>
#include <utility>

#include "platform/error.h"

namespace kolmar::jet::writer {

FreePageMap::FreePageMap(PageFile& file) : file_(file) {
    const Page& page = std::as_const(file).page(kGlobalUsageMapPage);
    const auto fail = [](const std::string& why) {
        throw Error("The map of free pages of the database (page 1) " + why + ".");
    };
    if (page[0] != kDataPage || get16(page.data() + kLayout.rowCountOffset) == 0) fail("holds no rows");
    rowStart_ = get16(page.data() + kLayout.dataPageHeaderSize) & kRowOffsetMask;
    rowEnd_ = kPageSize;
    if (rowStart_ < kLayout.dataPageHeaderSize + 2 || rowStart_ + kInlineMapBitsOffset > rowEnd_) fail("lies outside its page");
    if (page[rowStart_] != kInlineUsageMap && page[rowStart_] != kReferenceUsageMap)
        fail("is of an unknown kind " + std::to_string(page[rowStart_]));
}

std::optional<UsageMapBit> FreePageMap::locate(std::uint32_t page) const {
    return usageMapBit(file_, kGlobalUsageMapPage, rowStart_, rowEnd_, page);
}

bool FreePageMap::isSet(const UsageMapBit& at) const {
    return (std::as_const(file_).page(at.page)[at.byte] >> at.bit) & 1;
}

bool FreePageMap::isFree(std::uint32_t page) const {
    const std::optional<UsageMapBit> at = locate(page);
    return at && isSet(*at);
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
    if (!isSet(*at)) file_.page(at->page)[at->byte] |= static_cast<std::uint8_t>(1u << at->bit);
    return true;
}

void FreePageMap::markUsed(std::uint32_t page) {
    const std::optional<UsageMapBit> at = locate(page);
    if (at && isSet(*at)) file_.page(at->page)[at->byte] &= static_cast<std::uint8_t>(~(1u << at->bit));
}

}  // namespace kolmar::jet::writer
