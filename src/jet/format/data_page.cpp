// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/data_page.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace kolmar::jet::format {

namespace {

constexpr std::size_t kRowCountOffset = kLayout.rowCountOffset;

std::size_t rowCount(const Page& page) { return rowCountOf(page, kLayout); }

// Offset of the lowest row on the page (the page's end when there is none).
std::size_t lowestRowStart(const Page& page) {
    std::size_t rows = rowCount(page);
    if (rows == 0) return kPageSize;
    return rowStartOf(page, kLayout, rows - 1);
}

// Writes `row` at `start` of data page `number` as its next row: its entry in the row table,
// the row count and the free space follow.
RowPointer placeRow(Page& page, std::uint32_t number, std::size_t start, std::span<const std::uint8_t> row) {
    const std::size_t rows = rowCount(page);
    const std::size_t tableEnd = kDataPageHeaderSize + 2 * rows;
    std::copy(row.begin(), row.end(), page.begin() + static_cast<std::ptrdiff_t>(start));
    put16(page.data() + tableEnd, static_cast<std::uint32_t>(start));
    put16(page.data() + kRowCountOffset, static_cast<std::uint32_t>(rows + 1));
    put16(page.data() + kFreeSpaceOffset, static_cast<std::uint32_t>(start - (tableEnd + 2)));
    return RowPointer{number, static_cast<std::uint8_t>(rows)};
}

}  // namespace

bool findRow(const Layout& layout, std::span<const std::uint8_t> page, unsigned row, RowPlace& place) {
    if (page.size() < layout.pageSize) throw std::out_of_range("page offset");
    const std::size_t count = rowCountOf(page, layout);
    const std::size_t tableEnd = layout.dataPageHeaderSize + 2 * count;
    if (row >= count || tableEnd > layout.pageSize) return false;
    const unsigned raw = get16(page.data() + layout.dataPageHeaderSize + 2 * row);
    place.flags = raw & (kDeletedRow | kOverflowRow);
    place.start = raw & kRowOffsetMask;
    place.end = row == 0 ? layout.pageSize : rowStartOf(page, layout, row - 1);
    return tableEnd <= place.start && place.start <= place.end && place.end <= layout.pageSize;
}

RowPlace rowAt(PageReader& pages, std::uint32_t pointer, PageBuffer& page, const std::string& what) {
    const std::uint32_t pageNumber = pointerPage(pointer);
    const unsigned row = pointerRow(pointer);
    pages.readPage(pageNumber, page, what);
    RowPlace place;
    if (!findRow(pages.layout(), page, row, place))
        pages.damaged(what + " (row " + std::to_string(row) + " of page " + std::to_string(pageNumber) + ") is missing");
    return place;
}

std::size_t dataPageFreeSpace(const Page& page) {
    return lowestRowStart(page) - (kDataPageHeaderSize + 2 * rowCount(page));
}

DataPageWriter::DataPageWriter(PageFile& file, std::uint32_t owner, std::optional<std::uint32_t> firstPage)
    : file_(file), owner_(owner) {
    if (firstPage) startPage(firstPage);
}

void DataPageWriter::startPage(std::optional<std::uint32_t> number) {
    std::uint32_t pageNumber = number ? *number : file_.allocate();
    startDataPage(file_.page(pageNumber), owner_);
    pages_.push_back(pageNumber);
}

RowPointer DataPageWriter::add(std::span<const std::uint8_t> row) {
    if (row.size() > kPageSize - kDataPageHeaderSize - 2) throw std::length_error("row longer than a page");
    if (pages_.empty() || dataPageFreeSpace(file_.page(pages_.back())) < row.size() + 2 ||
        rowCount(file_.page(pages_.back())) >= kMaxRowsPerDataPage) {
        startPage(std::nullopt);
    }
    Page& page = file_.page(pages_.back());
    return placeRow(page, pages_.back(), lowestRowStart(page) - row.size(), row);
}

void startDataPage(Page& page, std::uint32_t owner) {
    page.fill(0);
    page[0] = kDataPage;
    page[1] = kPageMark;
    put16(page.data() + kFreeSpaceOffset, kPageSize - kDataPageHeaderSize);
    put32(page.data() + kOwnerOffset, owner);
}

std::optional<RowPointer> addRowToPage(PageFile& file, std::uint32_t number, std::span<const std::uint8_t> row) {
    const Page& page = std::as_const(file).page(number);
    const std::size_t rows = rowCount(page);
    const std::size_t tableEnd = kDataPageHeaderSize + 2 * rows;
    if (page[0] != kDataPage || rows >= kMaxRowsPerDataPage || tableEnd + 2 > kPageSize) return std::nullopt;
    // A row ends where the one before it in the row table starts (the first at the page's
    // end): the new row goes right below the last one, which must then be the lowest on the
    // page. Rows written by other programs need not lie in the order of the row table, and a
    // deleted row's entry may point anywhere; such a page is not used.
    const std::size_t end = rows == 0 ? kPageSize : rowStartOf(page, kLayout, rows - 1);
    for (std::size_t r = 0; r < rows; ++r)
        if (rowStartOf(page, kLayout, r) < end) return std::nullopt;
    if (end > kPageSize || end < tableEnd + 2 || end - (tableEnd + 2) < row.size()) return std::nullopt;
    return placeRow(file.page(number), number, end - row.size(), row);
}

std::vector<std::uint32_t> DataPageWriter::pagesWithRoomFor(std::size_t size) const {
    std::vector<std::uint32_t> out;
    for (std::uint32_t number : pages_) {
        const Page& page = file_.page(number);
        if (dataPageFreeSpace(page) >= size + 2 && rowCount(page) < kMaxRowsPerDataPage) out.push_back(number);
    }
    return out;
}

bool shrinkRow(Page& page, unsigned row, std::span<const std::uint8_t> bytes) {
    const std::size_t count = rowCount(page);
    const std::size_t tableEnd = kDataPageHeaderSize + 2 * count;
    if (row >= count || tableEnd > kPageSize) return false;
    const auto startOf = [&](std::size_t r) { return rowStartOf(page, kLayout, r); };
    const std::size_t start = startOf(row);
    const std::size_t end = row == 0 ? kPageSize : startOf(row - 1);
    if (start > end || bytes.size() > end - start) return false;
    // The rows after it lie one below the other, down to the lowest.
    std::size_t lowest = start;
    for (std::size_t r = row + 1; r < count; ++r) {
        if (startOf(r) > lowest) return false;
        lowest = startOf(r);
    }
    if (lowest < tableEnd) return false;
    const std::size_t given = end - start - bytes.size();
    if (given == 0) {
        std::copy(bytes.begin(), bytes.end(), page.begin() + static_cast<std::ptrdiff_t>(start));
        return true;
    }
    std::memmove(page.data() + lowest + given, page.data() + lowest, start - lowest);
    std::fill(page.begin() + static_cast<std::ptrdiff_t>(lowest), page.begin() + static_cast<std::ptrdiff_t>(lowest + given), 0);
    std::copy(bytes.begin(), bytes.end(), page.begin() + static_cast<std::ptrdiff_t>(start + given));
    for (std::size_t r = row; r < count; ++r) {
        std::uint8_t* entry = page.data() + kDataPageHeaderSize + 2 * r;
        put16(entry, static_cast<std::uint32_t>((get16(entry) & ~kRowOffsetMask) | (startOf(r) + given)));
    }
    put16(page.data() + kFreeSpaceOffset, static_cast<std::uint32_t>(get16(page.data() + kFreeSpaceOffset) + given));
    return true;
}

void markRowDeleted(Page& page, unsigned row) {
    std::uint8_t* entry = page.data() + kDataPageHeaderSize + 2 * std::size_t{row};
    put16(entry, get16(entry) | kDeletedRow);
}

}  // namespace kolmar::jet::format
