// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of a table in stored order: its data pages in ascending page order, the rows of a
// page in the order of its row table; deleted rows are passed over, moved rows followed.

#include <cstddef>
#include <functional>
#include <vector>

#include "jet/format/page_channel.h"
#include "jet/format/table_definition.h"
#include "jet/format/value.h"

namespace kolmar::jet::format {

using RowHandler = std::function<void(std::vector<Value>& row)>;

// Calls `onRow` with the values of every row on the data pages `table.dataPages[firstPage]`
// up to (without) `endPage`. Several threads may each read rows at once.
void readTableRows(format::PageReader& pages, const format::FileTable& table, std::size_t firstPage, std::size_t endPage,
                   const RowHandler& onRow);

// Every row of `table` with the row pointer of its place in the row tables (for a moved row,
// the place that points to where it lives).
using PlacedRowHandler = std::function<void(std::uint32_t pointer, std::vector<Value>& row)>;
void readPlacedRows(format::PageReader& pages, const format::FileTable& table, const PlacedRowHandler& onRow);

}  // namespace kolmar::jet::format
