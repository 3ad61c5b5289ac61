// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/writer/usage_map_growth.h"

#include <algorithm>
#include <set>
#include <utility>

#include "jet/writer/usage_map.h"

namespace kolmar::jet::writer {

namespace {

void setBit(PageFile& file, const UsageMapBit& at) { file.page(at.page)[at.byte] |= static_cast<std::uint8_t>(1u << at.bit); }

// The pages an inline map lists.
std::set<std::uint32_t> inlinePages(const Page& row, std::size_t rowStart, std::size_t rowEnd) {
    std::set<std::uint32_t> pages;
    const std::uint32_t start = get32(row.data() + rowStart + kInlineMapStartOffset);
    for (std::size_t byte = rowStart + kInlineMapBitsOffset; byte < rowEnd; ++byte)
        for (unsigned bit = 0; bit < 8; ++bit)
            if ((row[byte] >> bit) & 1)
                pages.insert(start + static_cast<std::uint32_t>((byte - rowStart - kInlineMapBitsOffset) * 8 + bit));
    return pages;
}

// A bitmap page for the stretch whose entry lies at `slot` of the row.
void addBitmapPage(PageFile& file, std::uint32_t rowPage, std::size_t slot) {
    const std::uint32_t bitmap = file.allocate();
    Page& page = file.page(bitmap);
    page[0] = kUsageMapPage;
    page[1] = kPageMark;
    put32(file.page(rowPage).data() + slot, bitmap);
}

}  // namespace

bool addOwnedPage(PageFile& file, std::uint32_t rowPage, std::size_t rowStart, std::size_t rowEnd, std::uint32_t page) {
    if (rowEnd - rowStart < kInlineMapBitsOffset) return false;
    if (const std::optional<UsageMapBit> at = usageMapBit(file, rowPage, rowStart, rowEnd, page)) {
        setBit(file, *at);
        return true;
    }
    const Page& row = std::as_const(file).page(rowPage);
    const auto slotOf = [&](std::uint32_t listed) {
        return rowStart + kReferenceMapPagesOffset + kReferenceMapEntrySize * std::size_t{listed / kPagesPerMapPage};
    };
    if (row[rowStart] == kReferenceUsageMap) {
        const std::size_t slot = slotOf(page);
        if (slot + kReferenceMapEntrySize > rowEnd || get32(row.data() + slot) != 0) return false;
        addBitmapPage(file, rowPage, slot);
    } else if (row[rowStart] == kInlineUsageMap) {
        std::set<std::uint32_t> pages = inlinePages(row, rowStart, rowEnd);
        pages.insert(page);
        const std::uint32_t start = *pages.begin() / kInlineMapStartMultiple * kInlineMapStartMultiple;
        const std::uint64_t window = std::uint64_t{rowEnd - rowStart - kInlineMapBitsOffset} * 8;
        if (slotOf(*pages.rbegin()) + kReferenceMapEntrySize > rowEnd && *pages.rbegin() - start >= window) return false;
        Page& changed = file.page(rowPage);
        std::fill(changed.begin() + static_cast<std::ptrdiff_t>(rowStart + kInlineMapStartOffset),
                  changed.begin() + static_cast<std::ptrdiff_t>(rowEnd), 0);
        if (*pages.rbegin() - start < window) {
            put32(changed.data() + rowStart + kInlineMapStartOffset, start);
        } else {
            changed[rowStart] = kReferenceUsageMap;
            std::set<std::size_t> slots;
            for (std::uint32_t listed : pages) slots.insert(slotOf(listed));
            for (std::size_t slot : slots) addBitmapPage(file, rowPage, slot);
        }
        for (std::uint32_t listed : pages) setBit(file, *usageMapBit(file, rowPage, rowStart, rowEnd, listed));
        return true;
    } else {
        return false;
    }
    setBit(file, *usageMapBit(file, rowPage, rowStart, rowEnd, page));
    return true;
}

}  // namespace kolmar::jet::writer
