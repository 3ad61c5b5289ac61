// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Usage maps: the set of pages a table, an index or a long column owns, kept as a row of a
// data page. An inline map (type 0) holds a start page and 64 bytes of bits, one per page from
// the start; a reference map (type 1) holds up to 17 numbers of bitmap pages (type 0x05), the
// bits of each covering a stretch of 32736 pages. The inline form is used when the pages fit in
// its 512-page window, as Access does.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "jet/format/page_file.h"

namespace kolmar::jet::format {

inline constexpr std::size_t kUsageMapRowSize = kLayout.usageMapRowSize;
inline constexpr std::uint32_t kInlineMapPages = (kUsageMapRowSize - kInlineMapBitsOffset) * 8;
inline constexpr std::uint32_t kPagesPerMapPage = pagesPerBitmapPage(kPageSize);

// The map row for `pages`: inline where a window starting at a multiple of 8 pages holds them,
// else a reference map, whose bitmap pages it allocates in `file`: one for each stretch of the
// file holding a page of them, and one for the first stretch in any case (libmdb skips the first
// page of the first stretch with a bitmap page after a first stretch without one).
Bytes encodeUsageMap(PageFile& file, std::vector<std::uint32_t> pages);

// An inline map with its window starting at `start`, the given pages set (all within the
// window).
Bytes inlineUsageMap(std::uint32_t start, const std::vector<std::uint32_t>& pages);

// Where the window of an inline map of free pages of `windowPages` pages starts for a file of
// `pageCount` pages: half a window before the end of the file (0 in a file the window holds),
// leaving room for the file to grow.
std::uint32_t freeMapWindowStart(std::uint32_t pageCount, std::uint32_t windowPages);

// A usage map row of a file: on page `page`, the bytes [start, end).
struct UsageMapRow {
    std::uint32_t page = 0;
    std::size_t start = 0;
    std::size_t end = 0;
};

// Where the bit of a page lies in a usage map row of a file.
struct UsageMapBit {
    std::uint32_t page = 0;  // the page holding it: the row's own page, or a bitmap page
    std::size_t byte = 0;
    unsigned bit = 0;
};

// The bit of `page` in the map `row` of `file`; nothing when the map cannot hold the page
// (outside an inline map's window, in a stretch of a reference map without a bitmap page, a
// map of an unknown kind or cut short).
std::optional<UsageMapBit> usageMapBit(const PageFile& file, const UsageMapRow& row, std::uint32_t page);

bool isSet(const PageFile& file, const UsageMapBit& at);
// Sets or clears a bit, leaving its page unchanged (not given out for change) when the bit is
// as asked already.
void setBit(PageFile& file, const UsageMapBit& at, bool set);

}  // namespace kolmar::jet::format
