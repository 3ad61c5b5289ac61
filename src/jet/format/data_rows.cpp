// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/data_rows.h"

namespace kolmar::jet::format {

bool findRow(const format::Layout& layout, const PageBuffer& page, unsigned row, RowPlace& place) {
    const std::size_t table = layout.dataPageHeaderSize;
    const std::size_t count = u16(page, layout.rowCountOffset);
    const std::size_t tableEnd = table + 2 * count;
    if (row >= count || tableEnd > layout.pageSize) return false;
    const unsigned raw = u16(page, table + 2 * row);
    place.flags = raw & (format::kDeletedRow | format::kOverflowRow);
    place.start = raw & format::kRowOffsetMask;
    place.end = row == 0 ? layout.pageSize : (u16(page, table + 2 * (row - 1)) & format::kRowOffsetMask);
    return tableEnd <= place.start && place.start <= place.end && place.end <= layout.pageSize;
}

RowPlace rowAt(PageReader& pages, std::uint32_t pointer, PageBuffer& page, const std::string& what) {
    const std::uint32_t pageNumber = format::pointerPage(pointer);
    const unsigned row = format::pointerRow(pointer);
    pages.readPage(pageNumber, page, what);
    RowPlace place;
    if (!findRow(pages.layout(), page, row, place))
        pages.damaged(what + " (row " + std::to_string(row) + " of page " + std::to_string(pageNumber) +
                      ") is missing");
    return place;
}

}  // namespace kolmar::jet::format
