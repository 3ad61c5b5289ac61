// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/table_model.h"

namespace kolmar::jet::format {

bool isFixedLength(JetType type) {
    switch (type) {
        case JetType::Boolean:
        case JetType::Byte:
        case JetType::Integer:
        case JetType::Long:
        case JetType::Double:
        case JetType::DateTime:
            return true;
        default:
            return false;
    }
}

bool isLongValue(JetType type) { return type == JetType::Memo || type == JetType::Ole; }

std::uint16_t fixedSize(JetType type) {
    switch (type) {
        case JetType::Boolean: return 1;  // the definition's length; the value is a presence bit
        case JetType::Byte: return 1;
        case JetType::Integer: return 2;
        case JetType::Long: return 4;
        case JetType::Double:
        case JetType::DateTime: return 8;
        default: return 0;
    }
}

bool isFixedColumn(const ColumnDef& column) {
    return isFixedLength(column.type) || (column.type == JetType::Text && column.fixedText);
}

std::uint16_t fixedColumnSize(const ColumnDef& column) {
    return isFixedLength(column.type) ? fixedSize(column.type) : column.length;
}

RowLayout layoutOf(const TableDef& table) {
    RowLayout layout;
    layout.slots.resize(table.columns.size());
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnDef& column = table.columns[i];
        RowLayout::Slot& slot = layout.slots[i];
        slot.variableBefore = layout.variableCount;
        if (isFixedColumn(column)) {
            slot.fixed = true;
            if (column.type != JetType::Boolean) {
                slot.fixedOffset = layout.fixedAreaSize;
                layout.fixedAreaSize = static_cast<std::uint16_t>(layout.fixedAreaSize + fixedColumnSize(column));
            }
        } else {
            slot.variableIndex = layout.variableCount++;
        }
    }
    return layout;
}

}  // namespace kolmar::jet::format
