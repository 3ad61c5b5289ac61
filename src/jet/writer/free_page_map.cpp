// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/writer/free_page_map.h"

#include <string>
#include <utility>

#include "jet/writer/usage_map.h"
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
    if (page[rowStart_] == kInlineUsageMap) {
        inline_ = true;
    } else if (page[rowStart_] == kReferenceUsageMap) {
        inline_ = false;
    } else {
        fail("is of an unknown kind " + std::to_string(page[rowStart_]));
    }
}

bool FreePageMap::locate(std::uint32_t page, std::uint32_t& pageNumber, std::size_t& byte, unsigned& bit) const {
    const Page& map = std::as_const(file_).page(kGlobalUsageMapPage);
    if (inline_) {
        const std::uint32_t start = get32(map.data() + rowStart_ + 1);
        const std::uint64_t bits = static_cast<std::uint64_t>(rowEnd_ - rowStart_ - kInlineMapBitsOffset) * 8;
        if (page < start || page - start >= bits) return false;
        pageNumber = kGlobalUsageMapPage;
        byte = rowStart_ + kInlineMapBitsOffset + (page - start) / 8;
        bit = (page - start) % 8;
        return true;
    }
    const std::size_t slot = page / kPagesPerMapPage;
    const std::size_t slotAt = rowStart_ + 1 + 4 * slot;
    if (slotAt + 4 > rowEnd_) return false;
    pageNumber = get32(map.data() + slotAt);
    if (pageNumber == 0 || pageNumber >= file_.pageCount() ||
        std::as_const(file_).page(pageNumber)[0] != kUsageMapPage)
        return false;
    byte = kUsageMapPageBitsOffset + (page % kPagesPerMapPage) / 8;
    bit = (page % kPagesPerMapPage) % 8;
    return true;
}

bool FreePageMap::isFree(std::uint32_t page) const {
    std::uint32_t pageNumber = 0;
    std::size_t byte = 0;
    unsigned bit = 0;
    return locate(page, pageNumber, byte, bit) && (std::as_const(file_).page(pageNumber)[byte] >> bit) & 1;
}

std::vector<std::uint32_t> FreePageMap::freePages(std::uint32_t end) const {
    std::vector<std::uint32_t> pages;
    for (std::uint32_t page = 0; page < end; ++page)
        if (isFree(page)) pages.push_back(page);
    return pages;
}

bool FreePageMap::markFree(std::uint32_t page) {
    std::uint32_t pageNumber = 0;
    std::size_t byte = 0;
    unsigned bit = 0;
    if (!locate(page, pageNumber, byte, bit)) return false;
    if (!((std::as_const(file_).page(pageNumber)[byte] >> bit) & 1))
        file_.page(pageNumber)[byte] |= static_cast<std::uint8_t>(1u << bit);
    return true;
}

void FreePageMap::markUsed(std::uint32_t page) {
    std::uint32_t pageNumber = 0;
    std::size_t byte = 0;
    unsigned bit = 0;
    if (!locate(page, pageNumber, byte, bit)) return;
    if ((std::as_const(file_).page(pageNumber)[byte] >> bit) & 1)
        file_.page(pageNumber)[byte] &= static_cast<std::uint8_t>(~(1u << bit));
}

}  // namespace kolmar::jet::writer
