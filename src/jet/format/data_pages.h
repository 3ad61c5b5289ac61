// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Data pages: rows stored from the end of the page towards its header, with a table of row
// offsets after the header. The same page form holds the rows of a table (the page names the
// table's definition page), long values (the page is marked "LVAL") and usage maps (owner 0).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "jet/format/page_file.h"

namespace kolmar::jet::format {

inline constexpr std::size_t kDataPageHeaderSize = kLayout.dataPageHeaderSize;
inline constexpr std::size_t kMaxRowSize = 4060;

// Free bytes of a data page (between the offset table and the lowest row).
std::size_t dataPageFreeSpace(const Page& page);

// Makes `page` an empty data page of `owner`.
void startDataPage(Page& page, std::uint32_t owner);

// Adds a row to a data page of an existing file (right below its last row, when that is the
// lowest it holds) when it has room and a free row number; the row's place, or nothing.
std::optional<RowPointer> addRowToPage(PageFile& file, std::uint32_t page, std::span<const std::uint8_t> row);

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

// Writes the values of long columns (Memo, OLE) that do not stay inside their row, each column
// into its own long-value pages.
class LongValueWriter {
public:
    explicit LongValueWriter(PageFile& file) : pages_(file, kLongValueOwner) {}

    // Stores `data` out of line and returns the 12-byte reference a row holds for it: one
    // long-value row when it fits on a page, a chain of rows otherwise.
    Bytes store(std::span<const std::uint8_t> data);

    const std::vector<std::uint32_t>& pages() const { return pages_.pages(); }
    std::vector<std::uint32_t> pagesWithRoomFor(std::size_t size) const { return pages_.pagesWithRoomFor(size); }

private:
    DataPageWriter pages_;
};

// The reference of a long value kept inside its row.
Bytes inlineLongValue(std::span<const std::uint8_t> data);

}  // namespace kolmar::jet::format
