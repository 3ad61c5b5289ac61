// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Table keys as the run puts it into nd.mdb: one fixed-width text column klic of 10 characters
// (Jet's char(10)), its primary key; for the changer's tests and its fuzz target (header only,
// as the fuzz build has no test support library).

#include <string>
#include <vector>

#include "jet/format/table_definition.h"

namespace kolmar::jet::test {

inline format::TableDefinition keysTable(const std::string& name = "keys") {
    format::TableDefinition table;
    table.name = name;
    format::ColumnDefinition klic;
    klic.name = "klic";
    klic.type = format::JetType::Text;
    klic.length = 20;
    klic.fixed = true;
    klic.sortOrder = format::kGeneralSortOrder;
    table.columns = {klic};
    format::IndexDefinition key;
    key.name = "PrimaryKey";
    key.columns = {0};
    key.flags = format::kWrittenByJet4 | format::kUnique | format::kRequired;
    key.primaryKey = true;
    table.indexes = {key};
    return table;
}

inline std::vector<std::vector<format::Cell>> keyRows(const std::vector<std::u16string>& keys) {
    std::vector<std::vector<format::Cell>> rows;
    for (const std::u16string& key : keys) rows.push_back({key});
    return rows;
}

}  // namespace kolmar::jet::test
