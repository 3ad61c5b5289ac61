// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Table keys as the run puts it into nd.mdb: one fixed-width text column klic of 10 characters
// (Jet's char(10)), its primary key; for the changer's tests and its fuzz target (header only,
// as the fuzz build has no test support library).

#include <string>
#include <vector>

#include "jet/format/table_model.h"

namespace kolmar::jet::test {

inline format::TableDef keysTable(const std::u16string& name = u"keys") {
    format::TableDef table;
    table.name = name;
    format::ColumnDef klic;
    klic.name = u"klic";
    klic.type = format::JetType::Text;
    klic.length = 20;
    klic.fixedText = true;
    klic.misc = format::kGeneralSortOrder;
    table.columns = {klic};
    format::IndexDef key;
    key.name = u"PrimaryKey";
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
