// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/table_rows.h"

#include <algorithm>
#include <stdexcept>

#include "jet/format/data_page.h"
#include "jet/format/row_codec.h"

namespace kolmar::jet::format {

namespace {

// A moved row is followed this many times at most.
constexpr int kMaximumOverflowHops = 8;

template <typename Handler>
void readRows(format::PageReader& pages, const format::FileTable& table, std::size_t firstPage, std::size_t endPage,
              const Handler& onRow) {
    const format::Layout& layout = pages.layout();
    std::vector<Value> values(table.columns.size());
    format::PageBuffer page, overflowPage, longValues;
    const std::string what = "table " + table.name;
    try {
        endPage = std::min(endPage, table.dataPages.size());
        for (std::size_t index = firstPage; index < endPage; ++index) {
            const std::uint32_t pageNumber = table.dataPages[index];
            pages.readPage(pageNumber, page, what);
            if (page[0] != format::kDataPage || page[1] != format::kPageMark)
                pages.damaged("page " + std::to_string(pageNumber) + " of table " + table.name + " is not a data page");
            // A page the map lists that now belongs to another table is passed over.
            if (format::u32(page, format::kOwnerOffset) != table.definitionPage) continue;
            const unsigned count = format::u16(page, layout.rowCountOffset);
            if (layout.dataPageHeaderSize + 2 * static_cast<std::size_t>(count) > layout.pageSize)
                pages.damaged("page " + std::to_string(pageNumber) + " of table " + table.name + " lists " +
                              std::to_string(count) + " rows");
            for (unsigned row = 0; row < count; ++row) {
                format::RowPlace place;
                const bool valid = format::findRow(layout, page, row, place);
                if (place.flags & format::kDeletedRow) continue;
                if (!valid)
                    pages.damaged("row " + std::to_string(row) + " of page " + std::to_string(pageNumber) +
                                  " of table " + table.name + " lies outside its page");
                const format::PageBuffer* source = &page;
                // A row that grew lives elsewhere; its place holds the row pointer to it.
                for (int hops = 0; place.flags & format::kOverflowRow; ++hops) {
                    if (hops >= kMaximumOverflowHops || place.end - place.start < 4)
                        pages.damaged("a moved row of page " + std::to_string(pageNumber) + " of table " +
                                      table.name + " cannot be followed");
                    const std::uint32_t pointer = format::u32(*source, place.start);
                    const std::uint32_t targetPage = format::pointerPage(pointer);
                    pages.readPage(targetPage, overflowPage, what);
                    if (overflowPage[0] != format::kDataPage ||
                        !format::findRow(layout, overflowPage, format::pointerRow(pointer), place))
                        pages.damaged("a moved row of table " + table.name + " is missing from page " +
                                      std::to_string(targetPage));
                    place.flags &= format::kOverflowRow;  // the target is always marked deleted
                    source = &overflowPage;
                }
                format::decodeRow(pages, table, *source, place, values, longValues);
                onRow(format::makePointer(pageNumber, row), values);
            }
        }
    } catch (const std::out_of_range&) {
        pages.damaged("a row of table " + table.name + " refers beyond the end of its page");
    }
}

}  // namespace

void readTableRows(format::PageReader& pages, const format::FileTable& table, std::size_t firstPage, std::size_t endPage,
                   const RowHandler& onRow) {
    readRows(pages, table, firstPage, endPage, [&onRow](std::uint32_t, std::vector<Value>& row) { onRow(row); });
}

void readPlacedRows(format::PageReader& pages, const format::FileTable& table, const PlacedRowHandler& onRow) {
    readRows(pages, table, 0, table.dataPages.size(), onRow);
}

}  // namespace kolmar::jet::format
