// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The table definition page (type 0x02): the table's row count, its columns, its indexes and
// the usage maps of its pages.
//
//   0  type, 1, free space, next definition page (0)
//   8  length of the definition, structure tag, rows, next autonumber, autonumber flag
//  40  table type (0x4E user, 0x53 system), column counts, index counts, usage maps
//  63  per physical index: row statistics (12 bytes)
//      per column: 25 bytes; then the column names (UTF-16, with their byte length)
//      per physical index: key columns, usage map, root page, flags (52 bytes)
//      per logical index: number, physical index, relation fields, kind (28 bytes); names
//      per long column: its number and the usage maps of its long-value pages; 0xFFFF

#include <cstdint>
#include <vector>

#include "jet/format/page_file.h"
#include "jet/format/table_model.h"

namespace kolmar::jet::format {

struct TableStorage {
    std::uint32_t rowCount = 0;
    RowPointer usedPages;  // usage map rows
    RowPointer freePages;
    struct Index {
        RowPointer usedPages;
        std::uint32_t root = 0;
        std::uint32_t distinctKeys = 0;
    };
    std::vector<Index> indexes;  // parallel to TableDef::indexes
    struct LongColumn {
        int column = 0;
        RowPointer usedPages;
        RowPointer freePages;
    };
    std::vector<LongColumn> longColumns;  // in column order
};

// Writes the definition onto `page`; raises kolmar::Error when it does not fit on one page.
void writeTableDefinition(Page& page, const TableDef& table, const TableStorage& storage);

}  // namespace kolmar::jet::format
