// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tables of the region fixture's nd.mdb as written out beside it in TSV form (one file
// per table in region/tables/, made by the tool that wrote the database): the first line
// names each column as NAME:TYPE, an empty cell is NULL, doubles read back exactly.

#include <string>
#include <vector>

#include "jet/format/value.h"

namespace kolmar::jet::test {

// The eight tables of the fixture database.
const std::vector<std::string>& regionTableNames();

// A table of region/tables/<name>.tsv; texts in the ANSI code page, booleans as 0 and 1.
TableData regionTable(const std::string& name);

// The row of `table` whose column `column` holds the integer `id`.
const std::vector<Value>& rowWithId(const TableData& table, const std::string& column, std::int64_t id);
std::size_t columnIndex(const TableData& table, const std::string& column);

}  // namespace kolmar::jet::test
