// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes one table into a database file: its data pages and long-value pages, its index
// pages, the rows of its usage maps and its definition page.

#include <cstdint>
#include <vector>

#include "jet/format/data_page.h"
#include "jet/format/table_definition.h"

namespace kolmar::jet::create {

// The definition goes to page `definitionPage` (allocated by the caller); the usage map rows go
// to `maps`, in the order Access keeps them: the table's pages, its pages with free space, the
// two maps of each long column, then one map per index. Raises kolmar::Error naming the table
// and the row when a row does not fit on a page or a key cannot be indexed.
format::TableStorage buildTable(format::PageFile& file, const format::TableDefinition& table, const std::vector<std::vector<format::Cell>>& rows,
                        std::uint32_t definitionPage, format::DataPageWriter& maps);

}  // namespace kolmar::jet::create
