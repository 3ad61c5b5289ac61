// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/usage_map.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace kolmar::jet::format {

Bytes inlineUsageMap(std::uint32_t start, const std::vector<std::uint32_t>& pages) {
    Bytes row(kUsageMapRowSize, 0);
    row[0] = kInlineUsageMap;
    put32(row.data() + kInlineMapStartOffset, start);
    for (std::uint32_t page : pages) {
        if (page < start || page - start >= kInlineMapPages) throw std::out_of_range("page outside the map's window");
        std::uint32_t bit = page - start;
        row[kInlineMapBitsOffset + bit / 8] |= static_cast<std::uint8_t>(1 << (bit % 8));
    }
    return row;
}

std::uint32_t freeMapWindowStart(std::uint32_t pageCount, std::uint32_t windowPages) {
    if (pageCount < windowPages) return 0;
    return (pageCount - windowPages / 2) / kInlineMapStartMultiple * kInlineMapStartMultiple;
}

std::optional<UsageMapBit> usageMapBit(const PageFile& file, const UsageMapRow& row, std::uint32_t page) {
    const Page& holder = file.page(row.page);
    if (holder[row.start] == kInlineUsageMap) {
        if (row.end - row.start < kInlineMapBitsOffset) return std::nullopt;
        const std::uint32_t start = get32(holder.data() + row.start + kInlineMapStartOffset);
        const std::uint64_t bits = std::uint64_t{row.end - row.start - kInlineMapBitsOffset} * 8;
        if (page < start || page - start >= bits) return std::nullopt;
        return UsageMapBit{row.page, row.start + kInlineMapBitsOffset + (page - start) / 8, (page - start) % 8};
    }
    const std::size_t entryAt = row.start + kReferenceMapPagesOffset + kReferenceMapEntrySize * (page / kPagesPerMapPage);
    if (holder[row.start] != kReferenceUsageMap || entryAt + kReferenceMapEntrySize > row.end) return std::nullopt;
    const std::uint32_t bitmap = get32(holder.data() + entryAt);
    if (bitmap == 0 || bitmap >= file.pageCount() || file.page(bitmap)[0] != kUsageMapPage) return std::nullopt;
    const std::uint32_t bit = page % kPagesPerMapPage;
    return UsageMapBit{bitmap, kUsageMapPageBitsOffset + bit / 8, bit % 8};
}

bool isSet(const PageFile& file, const UsageMapBit& at) { return (file.page(at.page)[at.byte] >> at.bit) & 1; }

void setBit(PageFile& file, const UsageMapBit& at, bool set) {
    if (isSet(std::as_const(file), at) == set) return;
    file.page(at.page)[at.byte] ^= static_cast<std::uint8_t>(1u << at.bit);
}

Bytes encodeUsageMap(PageFile& file, std::vector<std::uint32_t> pages) {
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    if (pages.empty()) return inlineUsageMap(0, pages);
    if (pages.back() < kInlineMapPages) return inlineUsageMap(0, pages);
    // A window further on starts at a multiple of 8 pages, as Jet libraries write it.
    const std::uint32_t start = pages.front() / kInlineMapStartMultiple * kInlineMapStartMultiple;
    if (pages.back() - start < kInlineMapPages) return inlineUsageMap(start, pages);

    Bytes row(kUsageMapRowSize, 0);
    row[0] = kReferenceUsageMap;
    const std::size_t slots = (kUsageMapRowSize - kReferenceMapPagesOffset) / kReferenceMapEntrySize;
    std::vector<std::uint32_t> mapPages(slots, 0);
    const auto bitmapOf = [&](std::size_t slot) -> Page& {
        if (slot >= slots) throw std::out_of_range("page beyond the largest database");
        if (mapPages[slot] == 0) {
            mapPages[slot] = file.allocate();
            Page& mapPage = file.page(mapPages[slot]);
            mapPage[0] = kUsageMapPage;
            mapPage[1] = kPageMark;
            put32(row.data() + kReferenceMapPagesOffset + kReferenceMapEntrySize * slot, mapPages[slot]);
        }
        return file.page(mapPages[slot]);
    };
    // The first stretch has a bitmap page, listing pages or not: libmdb skips the first page of
    // the first stretch with a bitmap page after a first stretch without one.
    bitmapOf(0);
    for (std::uint32_t page : pages) {
        const std::uint32_t bit = page % kPagesPerMapPage;
        bitmapOf(page / kPagesPerMapPage)[kUsageMapPageBitsOffset + bit / 8] |= static_cast<std::uint8_t>(1 << (bit % 8));
    }
    return row;
}

}  // namespace kolmar::jet::format
