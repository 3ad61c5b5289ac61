// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/create/table_builder.h"

#include <map>
#include <stdexcept>
#include <string>

#include "jet/format/index_pages.h"
#include "jet/format/row_codec.h"
#include "jet/format/usage_map.h"
#include "platform/error.h"
#include "platform/unicode_text.h"

namespace kolmar::jet::create {

namespace {

// The smallest row the table can have, for deciding which pages still have room.
std::size_t smallestRow(const format::TableDefinition& table) {
    const std::uint16_t variables = format::variableColumnCount(table);
    std::size_t size = 2 + format::fixedAreaSize(table) + (table.columns.size() + 7) / 8;
    if (variables > 0) size += 4 + 2 * variables;
    return size;
}

}  // namespace

format::TableStorage buildTable(format::PageFile& file, const format::TableDefinition& given, const std::vector<std::vector<format::Cell>>& rows,
                        std::uint32_t definitionPage, format::DataPageWriter& maps) {
    const format::TableDefinition table = format::laidOut(given);
    format::RowEncoder encoder(table, file);
    format::DataPageWriter data(file, definitionPage);
    std::vector<std::vector<format::IndexEntry>> entries(table.indexes.size());
    // For each unique index, the row (from 0) that holds each key.
    std::vector<std::map<format::Bytes, std::size_t>> rowOfKey(table.indexes.size());
    const auto rowText = [&](std::size_t r) {
        return "Row " + std::to_string(r + 1) + " of table \"" + table.name + "\"";
    };

    for (std::size_t r = 0; r < rows.size(); ++r) {
        format::Bytes row;
        try {
            row = encoder.encode(rows[r]);
        } catch (const std::length_error&) {
            throw Error(rowText(r) + " is longer than a database page holds");
        }
        format::RowPointer at = data.add(row);
        for (std::size_t i = 0; i < table.indexes.size(); ++i) {
            format::Bytes key;
            bool holdsNull = false;
            for (int column : table.indexes[i].columns) {
                holdsNull = holdsNull || std::holds_alternative<std::monostate>(rows[r][column]);
                std::optional<format::Bytes> part = format::indexKey(table.columns[column].type, rows[r][column]);
                if (!part) {
                    throw Error(rowText(r) + ": the value of column \"" + table.columns[column].name +
                                "\" cannot be a key of index \"" + table.indexes[i].name +
                                "\" (a key text may hold only characters of the Windows code pages 1250 to 1258)");
                }
                key.insert(key.end(), part->begin(), part->end());
            }
            // A unique index with two entries of one key would be a damaged index to Jet (NULLs
            // apart, which a unique index may hold more than once).
            if ((table.indexes[i].flags & format::kUnique) && !holdsNull) {
                const auto [first, added] = rowOfKey[i].emplace(key, r);
                if (!added) {
                    throw Error(rowText(r) + " has the key of row " + std::to_string(first->second + 1) +
                                " in its unique index \"" + table.indexes[i].name +
                                "\" (the General sort order holds their values equal)");
                }
            }
            entries[i].push_back({std::move(key), at});
        }
    }

    format::TableStorage storage;
    storage.rowCount = static_cast<std::uint32_t>(rows.size());
    std::vector<format::BuiltIndex> indexes;
    for (std::size_t i = 0; i < table.indexes.size(); ++i) {
        indexes.push_back(format::buildIndex(file, definitionPage, std::move(entries[i]), table.indexes[i].sharedPrefix));
    }

    const std::size_t minimum = smallestRow(table);
    storage.usedPages = maps.add(format::encodeUsageMap(file, data.pages())).encoded();
    storage.freePages = maps.add(format::encodeUsageMap(file, data.pagesWithRoomFor(minimum))).encoded();
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const format::LongValueWriter* values = encoder.longValues(static_cast<int>(c));
        if (!values) continue;
        format::TableStorage::LongColumn longColumn;
        longColumn.column = static_cast<int>(c);
        longColumn.usedPages = maps.add(format::encodeUsageMap(file, values->pages())).encoded();
        longColumn.freePages = maps.add(format::encodeUsageMap(file, values->pagesWithRoomFor(64))).encoded();
        storage.longColumns.push_back(longColumn);
    }
    for (const format::BuiltIndex& index : indexes) {
        storage.indexes.push_back({maps.add(format::encodeUsageMap(file, index.pages)).encoded(), index.root, index.distinctKeys});
    }

    format::writeTableDefinition(file.page(definitionPage), table, storage);
    return storage;
}

}  // namespace kolmar::jet::create
