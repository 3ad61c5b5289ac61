// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/row_encoder.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "jet/format/text_encoding.h"

namespace kolmar::jet::format {

RowEncoder::RowEncoder(const TableDefinition& table, PageFile& file)
    : table_(laidOut(table)), fixedAreaSize_(fixedAreaSize(table_)), variableCount_(variableColumnCount(table_)) {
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
Bytes variableBytes(const ColumnDefinition& column, const Cell& cell) {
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

struct RowEncoder::Parts {
    std::vector<std::uint8_t> mask;
    std::vector<std::uint8_t> fixedArea;
    std::vector<Bytes> variable;
    std::vector<bool> variablePresent;
    std::vector<int> longColumns;

    // The row's size as its parts stand.
    std::size_t rowSize() const {
        std::size_t size = 2 + fixedArea.size() + mask.size();
        if (!variable.empty()) size += 2 + 2 * variable.size() + 2;
        for (const Bytes& value : variable) size += value.size();
        return size;
    }
};

void RowEncoder::placeCell(Parts& parts, std::size_t i, const Cell& cell) const {
    const ColumnDefinition& column = table_.columns[i];
    const bool present = !std::holds_alternative<std::monostate>(cell);
    const auto bit = static_cast<std::uint8_t>(1 << (i % 8));
    if (column.type == JetType::Boolean) {
        if (present && std::get<std::int64_t>(cell) != 0) parts.mask[i / 8] |= bit;
        return;
    }
    if (!present) return;
    parts.mask[i / 8] |= bit;
    std::uint8_t* fixedAt = parts.fixedArea.data() + column.fixedOffset;
    if (column.fixed && column.type == JetType::Text) {
        // A fixed-width text: UTF-16, padded with blanks to the column's width.
        const std::u16string& text = std::get<std::u16string>(cell);
        for (std::size_t c = 0; 2 * c + 1 < column.length; ++c) put16(fixedAt + 2 * c, c < text.size() ? text[c] : u' ');
    } else if (column.fixed) {
        putFixed(fixedAt, column.type, cell);
    } else {
        const auto index = static_cast<std::size_t>(column.variableIndex);
        parts.variable[index] = variableBytes(column, cell);
        parts.variablePresent[index] = true;
        if (isLongValue(column.type)) parts.longColumns.push_back(static_cast<int>(i));
    }
}

void RowEncoder::placeLongValues(Parts& parts) {
    std::vector<Bytes> contents;
    for (int number : parts.longColumns) {
        Bytes& value = parts.variable[static_cast<std::size_t>(table_.columns[number].variableIndex)];
        contents.push_back(std::move(value));
        value = Bytes(kLongValueReferenceSize, 0);
    }
    for (std::size_t k = 0; k < parts.longColumns.size(); ++k) {
        Bytes& value = parts.variable[static_cast<std::size_t>(table_.columns[parts.longColumns[k]].variableIndex)];
        const Bytes& data = contents[k];
        if (data.size() <= kMaxInlineLongValue && parts.rowSize() + data.size() <= kMaxRowSize) {
            value = inlineLongValue(data);
        } else {
            value = longValues_.at(parts.longColumns[k])->store(data);
        }
    }
}

Bytes RowEncoder::assemble(const Parts& parts) const {
    Bytes row;
    row.reserve(parts.rowSize());
    append16(row, static_cast<std::uint32_t>(table_.columns.size()));
    appendBytes(row, parts.fixedArea);
    if (variableCount_ > 0) {
        std::vector<std::uint16_t> offsets(variableCount_);
        for (std::size_t v = 0; v < parts.variable.size(); ++v) {
            offsets[v] = static_cast<std::uint16_t>(row.size());
            if (parts.variablePresent[v]) appendBytes(row, parts.variable[v]);
        }
        append16(row, static_cast<std::uint32_t>(row.size()));  // end of the variable values
        for (std::size_t v = parts.variable.size(); v-- > 0;) append16(row, offsets[v]);
        append16(row, variableCount_);
    }
    appendBytes(row, parts.mask);
    return row;
}

Bytes RowEncoder::encode(const std::vector<Cell>& cells) {
    const std::size_t columnCount = table_.columns.size();
    if (cells.size() != columnCount) throw std::invalid_argument("a row needs one cell per column");
    Parts parts{std::vector<std::uint8_t>((columnCount + 7) / 8, 0), std::vector<std::uint8_t>(fixedAreaSize_, 0),
                std::vector<Bytes>(variableCount_), std::vector<bool>(variableCount_, false), {}};
    for (std::size_t i = 0; i < columnCount; ++i) placeCell(parts, i, cells[i]);
    placeLongValues(parts);
    if (parts.rowSize() > kMaxRowSize) throw std::length_error("row longer than a data page holds");
    return assemble(parts);
}

}  // namespace kolmar::jet::format
