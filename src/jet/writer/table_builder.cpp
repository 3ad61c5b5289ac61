// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/writer/table_builder.h"

#include <stdexcept>
#include <string>

#include "jet/writer/index_builder.h"
#include "jet/writer/row_encoder.h"
#include "jet/writer/usage_map.h"
#include "platform/error.h"
#include "platform/unicode_text.h"

namespace kolmar::jet::writer {

namespace {

// The smallest row the table can have, for deciding which pages still have room.
std::size_t smallestRow(const TableDef& table) {
    RowLayout layout = layoutOf(table);
    std::size_t size = 2 + layout.fixedAreaSize + (table.columns.size() + 7) / 8;
    if (layout.variableCount > 0) size += 4 + 2 * layout.variableCount;
    return size;
}

}  // namespace

TableStorage buildTable(PageFile& file, const TableDef& table, const std::vector<std::vector<Cell>>& rows,
                        std::uint32_t definitionPage, DataPageWriter& maps) {
    RowEncoder encoder(table, file);
    DataPageWriter data(file, definitionPage);
    std::vector<std::vector<IndexEntry>> entries(table.indexes.size());

    for (std::size_t r = 0; r < rows.size(); ++r) {
        Bytes row;
        try {
            row = encoder.encode(rows[r]);
        } catch (const std::length_error&) {
            throw Error("Row " + std::to_string(r + 1) + " of table \"" + platform::utf8FromUtf16(table.name) +
                        "\" is longer than a database page holds");
        }
        RowPointer at = data.add(row);
        for (std::size_t i = 0; i < table.indexes.size(); ++i) {
            Bytes key;
            for (int column : table.indexes[i].columns) {
                std::optional<Bytes> part = indexKey(table.columns[column].type, rows[r][column]);
                if (!part) {
                    throw Error("Row " + std::to_string(r + 1) + " of table \"" + platform::utf8FromUtf16(table.name) +
                                "\": the value of column \"" + platform::utf8FromUtf16(table.columns[column].name) +
                                "\" cannot be a key of index \"" + platform::utf8FromUtf16(table.indexes[i].name) +
                                "\" (a key text may hold only letters, digits and blanks)");
                }
                key.insert(key.end(), part->begin(), part->end());
            }
            entries[i].push_back({std::move(key), at});
        }
    }

    TableStorage storage;
    storage.rowCount = static_cast<std::uint32_t>(rows.size());
    std::vector<BuiltIndex> indexes;
    for (std::size_t i = 0; i < table.indexes.size(); ++i) {
        indexes.push_back(buildIndex(file, definitionPage, std::move(entries[i]), table.indexes[i].sharedPrefix));
    }

    const std::size_t minimum = smallestRow(table);
    storage.usedPages = maps.add(encodeUsageMap(file, data.pages()));
    storage.freePages = maps.add(encodeUsageMap(file, data.pagesWithRoomFor(minimum)));
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const LongValueWriter* values = encoder.longValues(static_cast<int>(c));
        if (!values) continue;
        TableStorage::LongColumn longColumn;
        longColumn.column = static_cast<int>(c);
        longColumn.usedPages = maps.add(encodeUsageMap(file, values->pages()));
        longColumn.freePages = maps.add(encodeUsageMap(file, values->pagesWithRoomFor(64)));
        storage.longColumns.push_back(longColumn);
    }
    for (const BuiltIndex& index : indexes) {
        storage.indexes.push_back({maps.add(encodeUsageMap(file, index.pages)), index.root, index.distinctKeys});
    }

    writeTableDefinition(file.page(definitionPage), table, storage);
    return storage;
}

}  // namespace kolmar::jet::writer
