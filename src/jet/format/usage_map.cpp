// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/usage_map.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "jet/format/data_page.h"

namespace kolmar::jet::format {

namespace {

// Appends the page of each bit set in `bits`, the first bit standing for page `first`.
void addSetBits(std::span<const std::uint8_t> bits, std::uint64_t first, std::vector<std::uint64_t>& pages) {
    for (std::size_t bit = 0; bit < bits.size() * 8; ++bit)
        if (bits[bit / 8] & (1u << (bit % 8))) pages.push_back(first + bit);
}

}  // namespace

std::vector<std::uint64_t> inlineMapPages(std::span<const std::uint8_t> row) {
    std::vector<std::uint64_t> pages;
    addSetBits(row.subspan(kInlineMapBitsOffset), get32(row.data() + kInlineMapStartOffset), pages);
    return pages;
}

std::vector<std::uint32_t> referencedBitmapPages(std::span<const std::uint8_t> row) {
    std::vector<std::uint32_t> bitmaps;
    for (std::size_t at = kReferenceMapPagesOffset; at + kReferenceMapEntrySize <= row.size(); at += kReferenceMapEntrySize)
        bitmaps.push_back(get32(row.data() + at));
    return bitmaps;
}

std::vector<std::uint32_t> usageMapPages(PageReader& pages, std::uint32_t pointer, const std::string& owner,
                                         PageBuffer& buffer, PageBuffer& mapPage) {
    const std::string what = "the page list of " + owner;
    const RowPlace place = rowAt(pages, pointer, buffer, what);
    const std::span<const std::uint8_t> map(buffer.data() + place.start, place.end - place.start);
    std::vector<std::uint32_t> owned;
    const auto take = [&](const std::vector<std::uint64_t>& listed) {
        for (std::uint64_t page : listed) {
            if (page >= pages.pageCount())
                pages.damaged(owner + " lists page " + std::to_string(page) + ", beyond the end of the file (" +
                              std::to_string(pages.pageCount()) + " pages; the file is truncated)");
            owned.push_back(static_cast<std::uint32_t>(page));
        }
    };
    if (map.empty()) pages.damaged(what + " is empty");
    if (map[0] == kInlineUsageMap) {
        if (map.size() < kInlineMapBitsOffset) pages.damaged(what + " is cut short");
        take(inlineMapPages(map));
    } else if (map[0] == kReferenceUsageMap) {
        const std::uint32_t bitsPerPage = pagesPerBitmapPage(pages.pageSize());
        const std::vector<std::uint32_t> bitmaps = referencedBitmapPages(map);
        for (std::size_t stretch = 0; stretch < bitmaps.size(); ++stretch) {
            if (bitmaps[stretch] == 0) continue;
            pages.readPage(bitmaps[stretch], mapPage, what);
            if (mapPage[0] != kUsageMapPage)
                pages.damaged(what + " (page " + std::to_string(bitmaps[stretch]) + ") is not a page bitmap");
            std::vector<std::uint64_t> listed;
            addSetBits(std::span<const std::uint8_t>(mapPage).subspan(kUsageMapPageBitsOffset), std::uint64_t{stretch} * bitsPerPage,
                       listed);
            take(listed);
        }
    } else {
        pages.damaged(what + " is of an unknown kind " + std::to_string(map[0]));
    }
    return owned;
}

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
        if (page < start || page - start >= row.windowPages()) return std::nullopt;
        return UsageMapBit{row.page, row.start + kInlineMapBitsOffset + (page - start) / 8, (page - start) % 8};
    }
    const std::uint32_t stretch = page / kPagesPerMapPage;
    if (holder[row.start] != kReferenceUsageMap || !row.namesStretch(stretch)) return std::nullopt;
    const std::uint32_t bitmap = get32(holder.data() + row.entryOf(stretch));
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
