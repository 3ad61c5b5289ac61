// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Data pages (jet/format/jet_format.h says how they read): rows stored from the end of the
// page towards its header, with a table of row offsets after the header. The same page form
// holds the rows of a table (the page names the table's definition page), long values (the
// page is marked "LVAL") and usage maps (owner 0). Read in either version's layout, written
// (new pages, rows added or shrunk in place) in Jet 4's.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "jet/format/checked_bytes.h"
#include "jet/format/page_channel.h"

namespace kolmar::jet::format {

// The row table of a data page: its number of rows, and where row `row` starts (its entry
// without the flags). The caller keeps `row` below the count and the table within the page.
inline std::size_t rowCountOf(std::span<const std::uint8_t> page, const Layout& layout) {
    return get16(page.data() + layout.rowCountOffset);
}
inline std::size_t rowStartOf(std::span<const std::uint8_t> page, const Layout& layout, std::size_t row) {
    return get16(page.data() + layout.dataPageHeaderSize + 2 * row) & kRowOffsetMask;
}

// A row's bytes on its page: [start, end), and the flags of its entry in the row table
// (kDeletedRow, kOverflowRow).
struct RowPlace {
    std::size_t start = 0;
    std::size_t end = 0;
    unsigned flags = 0;
};

// The bytes of the row at `place` of `page`.
inline std::span<const std::uint8_t> rowBytes(std::span<const std::uint8_t> page, const RowPlace& place) {
    return page.subspan(place.start, place.end - place.start);
}

// Where row `row` of the data page lies; false when the page has no such row or its place
// lies outside the page (the flags are set whenever the row table has the entry).
bool findRow(const Layout& layout, std::span<const std::uint8_t> page, unsigned row, RowPlace& place);

// Reads the page that the row pointer names into `page` and gives the row's place; a missing
// row is damage, reported with `what`.
RowPlace rowAt(PageReader& pages, std::uint32_t pointer, PageBuffer& page, const std::string& what);

inline constexpr std::size_t kDataPageHeaderSize = kLayout.dataPageHeaderSize;
inline constexpr std::size_t kMaxRowSize = 4060;

// Free bytes of a data page (between the offset table and the lowest row).
std::size_t dataPageFreeSpace(const Page& page);

// Makes `page` an empty data page of `owner`.
void startDataPage(Page& page, std::uint32_t owner);

// Adds a row to a data page of an existing file (right below its last row, when that is the
// lowest it holds) when it has room and a free row number; the row's place, or nothing.
std::optional<RowPointer> addRowToPage(PageFile& file, std::uint32_t page, std::span<const std::uint8_t> row);

// Makes row `row` of the data page `page` the `bytes` given, which are no longer than the
// row: the row keeps its end, the rows below it on the page move up by what it gives up, and
// the page's free space grows by that. False (the page unchanged) when the page's row table
// does not lay its rows out one below the other.
bool shrinkRow(Page& page, unsigned row, std::span<const std::uint8_t> bytes);

// Marks row `row` of the data page deleted.
void markRowDeleted(Page& page, unsigned row);

class DataPageWriter {
public:
    // Rows go to pages owned by `owner`; the first of them may be a page allocated earlier.
    DataPageWriter(PageFile& file, std::uint32_t owner, std::optional<std::uint32_t> firstPage = std::nullopt);

    // Stores a row on the current page, or on a new page when it does not fit.
    RowPointer add(std::span<const std::uint8_t> row);

    const std::vector<std::uint32_t>& pages() const { return pages_; }
    // The pages on which a row of `size` bytes still fits.
    std::vector<std::uint32_t> pagesWithRoomFor(std::size_t size) const;

private:
    void startPage(std::optional<std::uint32_t> number);

    PageFile& file_;
    std::uint32_t owner_;
    std::vector<std::uint32_t> pages_;
};

}  // namespace kolmar::jet::format
