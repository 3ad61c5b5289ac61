// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/region_tables.h"

#include <stdexcept>

#include "kolmar-mkdb/tsv_tables.h"
#include "platform/code_page.h"
#include "support/test_support.h"

namespace kolmar::jet::test {

const std::vector<std::string>& regionTableNames() {
    static const std::vector<std::string> names = {"Airports", "AirwayLegs", "Airways", "ILSes",
                                                   "Navaids",  "Runways",    "Waypoints", "config"};
    return names;
}

TableData regionTable(const std::string& name) {
    // Read with the builder's own reader of table files; texts come as UTF-8 and are turned
    // into the ANSI code page, as the engine reads them.
    create::TableContents contents =
        mkdb::readTsvTable(kolmar::test::fixture("region/tables/" + name + ".tsv"));
    TableData table{contents.name, contents.columns, std::move(contents.rows)};
    for (auto& row : table.rows)
        for (Value& value : row)
            if (auto* text = std::get_if<std::string>(&value)) *text = platform::utf8ToAnsi(*text);
    return table;
}

std::size_t columnIndex(const TableData& table, const std::string& column) {
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (table.columns[i].name == column) return i;
    throw std::runtime_error("no column " + column + " in " + table.name);
}

const std::vector<Value>& rowWithId(const TableData& table, const std::string& column, std::int64_t id) {
    const std::size_t index = columnIndex(table, column);
    for (const auto& row : table.rows)
        if (const auto* value = std::get_if<std::int64_t>(&row[index]); value && *value == id) return row;
    throw std::runtime_error("no row " + std::to_string(id) + " in " + table.name);
}

}  // namespace kolmar::jet::test
