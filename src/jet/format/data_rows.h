// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of data pages: where a row lies on its page, and the row a row pointer names.

#include <cstdint>
#include <span>
#include <string>

#include "jet/format/jet_format.h"
#include "jet/format/checked_bytes.h"
#include "jet/format/page_reader.h"

namespace kolmar::jet::format {

// A row's bytes on its page: [start, end), and the flags of its entry in the row table
// (format::kDeletedRow, format::kOverflowRow).
struct RowPlace {
    std::size_t start = 0;
    std::size_t end = 0;
    unsigned flags = 0;
};

// The bytes of the row at `place` of `page`.
inline std::span<const std::uint8_t> rowBytes(const PageBuffer& page, const RowPlace& place) {
    return std::span<const std::uint8_t>(page).subspan(place.start, place.end - place.start);
}

// Where row `row` of the data page lies; false when the page has no such row or its place
// lies outside the page (the flags are set whenever the row table has the entry).
bool findRow(const format::Layout& layout, const PageBuffer& page, unsigned row, RowPlace& place);

// Reads the page that the row pointer names into `page` and gives the row's place; a missing
// row is damage, reported with `what`.
RowPlace rowAt(PageReader& pages, std::uint32_t pointer, PageBuffer& page, const std::string& what);

}  // namespace kolmar::jet::format
