// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/row_encoder.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "jet/format/text_encoding.h"

namespace kolmar::jet::format {

RowEncoder::RowEncoder(const TableDef& table, PageFile& file) : table_(table), layout_(layoutOf(table)) {
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (isLongValue(table.columns[i].type)) {
            longValues_.emplace(static_cast<int>(i), std::make_unique<LongValueWriter>(file));
        }
    }
}

const LongValueWriter* RowEncoder::longValues(int column) const {
    auto found = longValues_.find(column);
    return found == longValues_.end() ? nullptr : found->second.get();
}

namespace {

void putFixed(std::uint8_t* at, JetType type, const Cell& cell) {
    switch (type) {
        case JetType::Byte: at[0] = static_cast<std::uint8_t>(std::get<std::int64_t>(cell)); break;
        case JetType::Integer: put16(at, static_cast<std::uint32_t>(std::get<std::int64_t>(cell))); break;
        case JetType::Long: put32(at, static_cast<std::uint32_t>(std::get<std::int64_t>(cell))); break;
        case JetType::Double:
        case JetType::DateTime: put64(at, std::bit_cast<std::uint64_t>(std::get<double>(cell))); break;
        default: break;
    }
}

// The bytes of a variable-length value (for long values: the contents, before placing).
Bytes variableBytes(const ColumnDef& column, const Cell& cell) {
    switch (column.type) {
        case JetType::Text: return encodeText(std::get<std::u16string>(cell), column.unicodeCompression);
        case JetType::Memo: {
            const auto& text = std::get<std::u16string>(cell);
            return encodeText(text, column.unicodeCompression && text.size() <= kMaxCompressedMemoCharacters);
        }
        default: return std::get<Bytes>(cell);
    }
}

}  // namespace

Bytes RowEncoder::encode(const std::vector<Cell>& cells) {
    const std::size_t columnCount = table_.columns.size();
    if (cells.size() != columnCount) throw std::invalid_argument("a row needs one cell per column");

    const std::size_t maskSize = (columnCount + 7) / 8;
    std::vector<std::uint8_t> mask(maskSize, 0);
    std::vector<std::uint8_t> fixedArea(layout_.fixedAreaSize, 0);
    std::vector<Bytes> variable(layout_.variableCount);
    std::vector<bool> variablePresent(layout_.variableCount, false);
    std::vector<int> longColumns;

    for (std::size_t i = 0; i < columnCount; ++i) {
        const ColumnDef& column = table_.columns[i];
        const RowLayout::Slot& slot = layout_.slots[i];
        const Cell& cell = cells[i];
        bool present = !std::holds_alternative<std::monostate>(cell);
        if (column.type == JetType::Boolean) {
            if (present && std::get<std::int64_t>(cell) != 0) mask[i / 8] |= static_cast<std::uint8_t>(1 << (i % 8));
            continue;
        }
        if (!present) continue;
        mask[i / 8] |= static_cast<std::uint8_t>(1 << (i % 8));
        if (slot.fixed && column.type == JetType::Text) {
            // A fixed-width text: UTF-16, padded with blanks to the column's width.
            const std::u16string& text = std::get<std::u16string>(cell);
            for (std::size_t c = 0; 2 * c + 1 < column.length; ++c)
                put16(fixedArea.data() + slot.fixedOffset + 2 * c, c < text.size() ? text[c] : u' ');
        } else if (slot.fixed) {
            putFixed(fixedArea.data() + slot.fixedOffset, column.type, cell);
        } else {
            variable[slot.variableIndex] = variableBytes(column, cell);
            variablePresent[slot.variableIndex] = true;
            if (isLongValue(column.type)) longColumns.push_back(static_cast<int>(i));
        }
    }

    const bool hasVariable = layout_.variableCount > 0;
    auto rowSize = [&]() {
        std::size_t size = 2 + fixedArea.size() + maskSize;
        if (hasVariable) size += 2 + 2 * layout_.variableCount + 2;
        for (const Bytes& value : variable) size += value.size();
        return size;
    };

    // Long values: references first, then the short ones move into the row while it has room.
    std::vector<Bytes> contents;
    for (int columnNumber : longColumns) {
        std::uint16_t index = layout_.slots[columnNumber].variableIndex;
        contents.push_back(std::move(variable[index]));
        variable[index] = Bytes(12, 0);
    }
    for (std::size_t k = 0; k < longColumns.size(); ++k) {
        std::uint16_t index = layout_.slots[longColumns[k]].variableIndex;
        const Bytes& data = contents[k];
        if (data.size() <= kMaxInlineLongValue && rowSize() + data.size() <= kMaxRowSize) {
            variable[index] = inlineLongValue(data);
        } else {
            variable[index] = longValues_.at(longColumns[k])->store(data);
        }
    }
    if (rowSize() > kMaxRowSize) throw std::length_error("row longer than a data page holds");

    Bytes row;
    row.reserve(rowSize());
    append16(row, static_cast<std::uint32_t>(columnCount));
    appendBytes(row, fixedArea);
    if (hasVariable) {
        std::vector<std::uint16_t> offsets(layout_.variableCount);
        for (std::size_t v = 0; v < variable.size(); ++v) {
            offsets[v] = static_cast<std::uint16_t>(row.size());
            if (variablePresent[v]) appendBytes(row, variable[v]);
        }
        append16(row, static_cast<std::uint32_t>(row.size()));  // end of the variable values
        for (std::size_t v = variable.size(); v-- > 0;) append16(row, offsets[v]);
        append16(row, layout_.variableCount);
    }
    appendBytes(row, mask);
    return row;
}

}  // namespace kolmar::jet::format
