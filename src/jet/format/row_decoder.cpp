// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/row_decoder.h"

#include <cstring>

#include "jet/format/long_value_reader.h"
#include "jet/format/text_decoding.h"

namespace kolmar::jet::format {

using format::JetType;

void decodeRow(PageReader& pages, const FileTable& table, const PageBuffer& page, const RowPlace& place,
               std::vector<Value>& values, PageBuffer& longValues) {
    const auto bad = [&](const std::string& detail) { pages.damaged("a row of table " + table.name + " " + detail); };
    const bool jet3 = pages.isJet3();
    const std::size_t start = place.start;
    const std::size_t end = place.end;
    const std::size_t length = end - start;
    const std::size_t countSize = pages.layout().rowColumnCountSize;
    if (length < countSize) bad("is empty");
    const std::size_t rowColumns = jet3 ? page[start] : u16(page, start);
    const std::size_t maskSize = (rowColumns + 7) / 8;
    if (length < countSize + maskSize) bad("is shorter than its null mask");
    const std::size_t maskStart = end - maskSize;

    // The offsets of the variable-length values, relative to the row's start; the last one
    // is the end of the variable data.
    std::size_t variableCount = 0;
    std::vector<std::size_t> offsets;
    std::size_t dataLimit = maskStart - start;
    if (hasVariableColumns(table)) {
        if (jet3) {
            if (length < countSize + maskSize + 1) bad("has no variable-length table");
            variableCount = page[maskStart - 1];
            const std::size_t last = end - 1;
            std::size_t jumps = (length - 1) / 256;
            if (last < maskSize + jumps + 1 + start + countSize + variableCount) bad("has a damaged offset table");
            const std::size_t columnPointer = last - maskSize - jumps - 1;
            if ((columnPointer - start - variableCount) / 256 < jumps) --jumps;
            std::size_t jumpsUsed = 0;
            offsets.resize(variableCount + 1);
            for (std::size_t i = 0; i <= variableCount; ++i) {
                if (jumpsUsed < jumps && i == page[last - maskSize - jumpsUsed - 1]) ++jumpsUsed;
                offsets[i] = page[columnPointer - i] + 256 * jumpsUsed;
            }
            dataLimit = columnPointer - variableCount - start;
        } else {
            if (length < countSize + maskSize + 2) bad("has no variable-length table");
            variableCount = u16(page, maskStart - 2);
            const std::size_t tableSize = 2 + 2 * (variableCount + 1);
            if (length < countSize + maskSize + tableSize) bad("has a damaged offset table");
            offsets.resize(variableCount + 1);
            for (std::size_t i = 0; i <= variableCount; ++i) offsets[i] = u16(page, maskStart - 4 - 2 * i);
            dataLimit = maskStart - tableSize - start;
        }
        for (std::size_t i = 0; i <= variableCount; ++i) {
            if (offsets[i] < countSize || offsets[i] > dataLimit || (i > 0 && offsets[i] < offsets[i - 1]))
                bad("has variable-length values outside the row");
        }
    }

    for (std::size_t index = 0; index < table.columns.size(); ++index) {
        const ColumnDefinition& column = table.columns[index];
        Value& value = values[index];
        const format::JetType type = column.type;
        if (static_cast<std::size_t>(column.number) >= rowColumns) {
            // A column added after the row was written.
            value = type == JetType::Boolean ? Value(std::int64_t{0}) : Value();
            continue;
        }
        const bool present = (page[maskStart + column.number / 8] >> (column.number % 8)) & 1;
        if (type == JetType::Boolean) {
            value = std::int64_t{present ? 1 : 0};
            continue;
        }
        if (!present) {
            value = std::monostate{};
            continue;
        }
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        if (column.fixed) {
            const std::size_t offset = countSize + static_cast<std::size_t>(column.fixedOffset);
            size = static_cast<std::size_t>(column.length);
            if (offset + size > dataLimit) bad("is shorter than its fixed-length values");
            data = page.data() + start + offset;
        } else {
            if (static_cast<std::size_t>(column.variableIndex) >= variableCount) {
                value = std::monostate{};
                continue;
            }
            const std::size_t from = offsets[static_cast<std::size_t>(column.variableIndex)];
            const std::size_t to = offsets[static_cast<std::size_t>(column.variableIndex) + 1];
            data = page.data() + start + from;
            size = to - from;
        }
        auto need = [&](std::size_t bytes) {
            if (size < bytes) bad("holds a cut-short value in column " + column.name);
        };
        switch (type) {
            case JetType::Byte:
                need(1);
                value = std::int64_t{data[0]};
                break;
            case JetType::Integer:
                need(2);
                value = std::int64_t{static_cast<std::int16_t>(data[0] | (data[1] << 8))};
                break;
            case JetType::Long:
            case JetType::Complex:
                need(4);
                value = std::int64_t{static_cast<std::int32_t>(format::get32(data))};
                break;
            case JetType::Single: {
                need(4);
                const std::uint32_t bits = format::get32(data);
                float number;
                std::memcpy(&number, &bits, sizeof number);
                value = static_cast<double>(number);
                break;
            }
            case JetType::Double:
            case JetType::DateTime: {
                need(8);
                const std::uint64_t bits = format::get64(data);
                double number;
                std::memcpy(&number, &bits, sizeof number);
                value = number;
                break;
            }
            case JetType::Money:
                need(8);
                value = static_cast<double>(static_cast<std::int64_t>(format::get64(data))) / 10000.0;
                break;
            case JetType::Text:
                value = decodeText(pages, data, size);
                break;
            case JetType::Memo:
                value = readLongText(pages, "a long text of column " + column.name + " of table " + table.name, data,
                                     size, longValues);
                break;
            default:
                value = std::monostate{};
                break;
        }
    }
}

}  // namespace kolmar::jet::format
