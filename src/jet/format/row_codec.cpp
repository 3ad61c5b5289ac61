// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/row_codec.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "jet/format/text_codec.h"

namespace kolmar::jet::format {

namespace {

// Jet 4's row tail, read from the end of a row: the null mask, before it the count of the
// variable-length values, and before that their offsets (the last their end), last first.
std::size_t jet4MaskStart(std::size_t end, std::size_t columns) { return end - (columns + 7) / 8; }
std::size_t jet4CountAt(std::size_t maskStart) { return maskStart - 2; }
std::size_t jet4OffsetAt(std::size_t maskStart, std::size_t k) { return maskStart - 4 - 2 * k; }

}  // namespace

// Reading.

RowFrame::RowFrame(const PageReader& pages, const PageBuffer& page, const RowPlace& place, const TableDefinition& table)
    : pages_(pages), page_(page), table_(table.name), start_(place.start), end_(place.end),
      countSize_(pages.layout().rowColumnCountSize) {
    const std::size_t length = end_ - start_;
    if (length < countSize_) damaged("is empty");
    columns_ = pages.isJet3() ? page[start_] : u16(page, start_);
    maskSize_ = (columns_ + 7) / 8;
    if (length < countSize_ + maskSize_) damaged("is shorter than its null mask");
    maskStart_ = end_ - maskSize_;
    dataLimit_ = maskStart_ - start_;
    if (!hasVariableColumns(table)) return;
    if (pages.isJet3()) {
        readJet3Offsets();
    } else {
        readJet4Offsets();
    }
    for (std::size_t i = 0; i < offsets_.size(); ++i)
        if (offsets_[i] < countSize_ || offsets_[i] > dataLimit_ || (i > 0 && offsets_[i] < offsets_[i - 1]))
            damaged("has variable-length values outside the row");
}

void RowFrame::damaged(const std::string& detail) const { pages_.damaged("a row of table " + table_ + " " + detail); }

void RowFrame::readJet3Offsets() {
    const std::size_t length = end_ - start_;
    if (length < countSize_ + maskSize_ + 1) damaged("has no variable-length table");
    const std::size_t variableCount = page_[maskStart_ - 1];
    const std::size_t last = end_ - 1;
    std::size_t jumps = (length - 1) / 256;
    if (last < maskSize_ + jumps + 1 + start_ + countSize_ + variableCount) damaged("has a damaged offset table");
    const std::size_t columnPointer = last - maskSize_ - jumps - 1;
    if ((columnPointer - start_ - variableCount) / 256 < jumps) --jumps;
    std::size_t jumpsUsed = 0;
    offsets_.resize(variableCount + 1);
    for (std::size_t i = 0; i <= variableCount; ++i) {
        if (jumpsUsed < jumps && i == page_[last - maskSize_ - jumpsUsed - 1]) ++jumpsUsed;
        offsets_[i] = page_[columnPointer - i] + 256 * jumpsUsed;
    }
    dataLimit_ = columnPointer - variableCount - start_;
}

void RowFrame::readJet4Offsets() {
    const std::size_t length = end_ - start_;
    if (length < countSize_ + maskSize_ + 2) damaged("has no variable-length table");
    const std::size_t variableCount = u16(page_, jet4CountAt(maskStart_));
    const std::size_t tableSize = 2 + 2 * (variableCount + 1);
    if (length < countSize_ + maskSize_ + tableSize) damaged("has a damaged offset table");
    offsets_.resize(variableCount + 1);
    for (std::size_t i = 0; i <= variableCount; ++i) offsets_[i] = u16(page_, jet4OffsetAt(maskStart_, i));
    dataLimit_ = maskStart_ - tableSize - start_;
}

bool RowFrame::present(int number) const {
    const auto bit = static_cast<std::size_t>(number);
    return bit < columns_ && ((page_[maskStart_ + bit / 8] >> (bit % 8)) & 1);
}

std::pair<std::size_t, std::size_t> RowFrame::fixedValue(const ColumnDefinition& column) const {
    const std::size_t offset = countSize_ + static_cast<std::size_t>(column.fixedOffset);
    const std::size_t size = column.length;
    if (offset + size > dataLimit_) damaged("is shorter than its fixed-length values");
    return {start_ + offset, start_ + offset + size};
}

std::optional<std::pair<std::size_t, std::size_t>> RowFrame::variableValue(std::size_t index) const {
    if (index + 1 >= offsets_.size()) return std::nullopt;
    return std::pair{start_ + offsets_[index], start_ + offsets_[index + 1]};
}

namespace {

double doubleOf(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// The value of `size` bytes at `data` of a column of `type`.
Value decodeValue(PageReader& pages, const FileTable& table, const ColumnDefinition& column, const std::uint8_t* data,
                  std::size_t size, PageBuffer& longValues, const RowFrame& frame) {
    const auto need = [&](std::size_t bytes) {
        if (size < bytes) frame.damaged("holds a cut-short value in column " + column.name);
    };
    switch (column.type) {
        case JetType::Byte:
            need(1);
            return std::int64_t{data[0]};
        case JetType::Integer:
            need(2);
            return std::int64_t{static_cast<std::int16_t>(data[0] | (data[1] << 8))};
        case JetType::Long:
        case JetType::Complex:
            need(4);
            return std::int64_t{static_cast<std::int32_t>(get32(data))};
        case JetType::Single:
            need(4);
            return static_cast<double>(std::bit_cast<float>(get32(data)));
        case JetType::Double:
        case JetType::DateTime:
            need(8);
            return doubleOf(get64(data));
        case JetType::Money:
            need(8);
            return static_cast<double>(static_cast<std::int64_t>(get64(data))) / 10000.0;
        case JetType::Text:
            return decodeText(pages, data, size);
        case JetType::Memo:
            return readLongText(pages, "a long text of column " + column.name + " of table " + table.name, data, size,
                                longValues);
        default:
            return std::monostate{};
    }
}

}  // namespace

void decodeRow(PageReader& pages, const FileTable& table, const PageBuffer& page, const RowPlace& place,
               std::vector<Value>& values, PageBuffer& longValues) {
    const RowFrame frame(pages, page, place, table);
    for (std::size_t index = 0; index < table.columns.size(); ++index) {
        const ColumnDefinition& column = table.columns[index];
        Value& value = values[index];
        if (static_cast<std::size_t>(column.number) >= frame.columnCount()) {
            // A column added after the row was written.
            value = column.type == JetType::Boolean ? Value(std::int64_t{0}) : Value();
            continue;
        }
        const bool present = frame.present(column.number);
        if (column.type == JetType::Boolean) {
            value = std::int64_t{present ? 1 : 0};
            continue;
        }
        const std::optional<std::pair<std::size_t, std::size_t>> at =
            !present ? std::nullopt
            : column.fixed ? std::optional(frame.fixedValue(column))
                           : frame.variableValue(static_cast<std::size_t>(column.variableIndex));
        value = at ? decodeValue(pages, table, column, page.data() + at->first, at->second - at->first, longValues, frame)
                   : Value();
    }
}

// Writing.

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

// Changing.

std::optional<Bytes> rowWithShorterValue(std::span<const std::uint8_t> row, std::size_t at, std::size_t length,
                                         std::span<const std::uint8_t> value) {
    const std::size_t valueAt = at + kLongValueReferenceSize;
    if (valueAt + length > row.size() || value.size() > length) return std::nullopt;
    Bytes out(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(valueAt));
    out.insert(out.end(), value.begin(), value.end());
    out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(valueAt + length), row.end());
    put32(out.data() + at, static_cast<std::uint32_t>(value.size()) | kInlineLongValue);
    // The row ends with the offsets of its variable values (the last one their end), their
    // count and the null mask.
    const std::size_t given = length - value.size();
    const std::size_t columns = get16(out.data());
    if ((columns + 7) / 8 + 2 > out.size()) return std::nullopt;
    const std::size_t maskStart = jet4MaskStart(out.size(), columns);
    const std::size_t variables = get16(out.data() + jet4CountAt(maskStart));
    if (4 + 2 * variables > maskStart) return std::nullopt;
    for (std::size_t k = 0; k <= variables; ++k) {
        std::uint8_t* offset = out.data() + jet4OffsetAt(maskStart, k);
        if (get16(offset) >= valueAt + length) put16(offset, get16(offset) - static_cast<std::uint32_t>(given));
    }
    return out;
}

}  // namespace kolmar::jet::format
