// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/table_definition.h"

#include <numeric>
#include <string>

#include "jet/format/text_encoding.h"
#include "platform/error.h"
#include "platform/unicode_text.h"

namespace kolmar::jet::format {

namespace {

std::vector<int> listing(const std::vector<int>& given, std::size_t count) {
    if (!given.empty()) return given;
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

}  // namespace

void writeTableDefinition(Page& page, const TableDef& table, const TableStorage& storage) {
    const RowLayout layout = layoutOf(table);
    const std::size_t columnCount = table.columns.size();
    const std::size_t indexCount = table.indexes.size();

    Bytes def;
    def.reserve(kPageSize);
    append8(def, kTableDefinitionPage);
    append8(def, kPageMark);
    append16(def, 0);  // free space, filled in below
    append32(def, 0);  // no continuation page
    append32(def, 0);  // length, filled in below
    append32(def, kStructureTag);
    append32(def, storage.rowCount);
    append32(def, 0);  // next autonumber
    append8(def, 0x01);
    def.resize(kLayout.tableTypeOffset, 0);
    append8(def, table.system ? kSystemTable : kUserTable);
    append16(def, static_cast<std::uint32_t>(columnCount));  // columns a row may have
    append16(def, layout.variableCount);
    append16(def, static_cast<std::uint32_t>(columnCount));
    append32(def, static_cast<std::uint32_t>(indexCount));  // logical indexes
    append32(def, static_cast<std::uint32_t>(indexCount));  // physical indexes
    append32(def, storage.usedPages.encoded());
    append32(def, storage.freePages.encoded());

    for (std::size_t i = 0; i < indexCount; ++i) {
        append32(def, 0);
        append32(def, storage.indexes.at(i).distinctKeys);  // unique entries
        append32(def, 0);
    }

    const std::vector<int> columnOrder = listing(table.columnListing, columnCount);
    for (int number : columnOrder) {
        const ColumnDef& column = table.columns[number];
        const RowLayout::Slot& slot = layout.slots[number];
        append8(def, static_cast<std::uint8_t>(column.type));
        append32(def, kStructureTag);
        append16(def, static_cast<std::uint32_t>(number));
        append16(def, slot.fixed ? slot.variableBefore : slot.variableIndex);
        append16(def, table.system ? 0 : static_cast<std::uint32_t>(number));  // column id
        append16(def, column.misc);
        append16(def, 0);
        append8(def, (slot.fixed ? kFixedLength : 0) | kUpdatable | column.extraFlags);
        append8(def, column.unicodeCompression ? 0x01 : 0x00);
        append32(def, 0);
        append16(def, slot.fixed ? slot.fixedOffset : 0);
        append16(def, isFixedLength(column.type) ? fixedSize(column.type) : column.length);
    }
    for (int number : columnOrder) {
        Bytes name = encodeName(table.columns[number].name);
        append16(def, static_cast<std::uint32_t>(name.size()));
        appendBytes(def, name);
    }

    for (std::size_t i = 0; i < indexCount; ++i) {
        const IndexDef& index = table.indexes[i];
        append32(def, kIndexColumnsTag);
        for (std::size_t k = 0; k < kMaxIndexColumns; ++k) {
            if (k < index.columns.size()) {
                append16(def, static_cast<std::uint32_t>(index.columns[k]));
                append8(def, 0x01);  // ascending
            } else {
                append16(def, 0xFFFF);
                append8(def, 0x00);
            }
        }
        append32(def, storage.indexes.at(i).usedPages.encoded());
        append32(def, storage.indexes.at(i).root);
        append32(def, 0);
        append8(def, index.flags);
        def.resize(def.size() + 5, 0);
    }

    const std::vector<int> indexOrder = listing(table.indexListing, indexCount);
    for (int number : indexOrder) {
        const IndexDef& index = table.indexes[number];
        append32(def, kStructureTag);
        append32(def, static_cast<std::uint32_t>(number));  // logical index number
        append32(def, static_cast<std::uint32_t>(number));  // its physical index
        append8(def, 0);                                     // no relation
        append32(def, 0xFFFFFFFF);
        append32(def, 0);
        append8(def, index.cascade);
        append8(def, index.cascade);
        append8(def, index.primaryKey ? 0x01 : 0x00);
        append32(def, 0);
    }
    for (int number : indexOrder) {
        Bytes name = encodeName(table.indexes[number].name);
        append16(def, static_cast<std::uint32_t>(name.size()));
        appendBytes(def, name);
    }

    // The long columns' usage maps, in the order the definition lists the columns.
    for (int number : columnOrder) {
        for (const TableStorage::LongColumn& longColumn : storage.longColumns) {
            if (longColumn.column != number) continue;
            append16(def, static_cast<std::uint32_t>(longColumn.column));
            append32(def, longColumn.usedPages.encoded());
            append32(def, longColumn.freePages.encoded());
        }
    }
    append16(def, 0xFFFF);

    if (def.size() + 8 > kPageSize) {
        throw Error("The definition of table \"" + platform::utf8FromUtf16(table.name) + "\" does not fit on a page (" +
                    std::to_string(def.size()) + " bytes); give it fewer or shorter-named columns");
    }
    put32(def.data() + 8, static_cast<std::uint32_t>(def.size()));
    put16(def.data() + 2, static_cast<std::uint32_t>(kPageSize - def.size() - 8));
    page.fill(0);
    std::copy(def.begin(), def.end(), page.begin());
}

}  // namespace kolmar::jet::format
