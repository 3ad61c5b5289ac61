// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rows of values held compactly, row by row: a kind and an 8-byte cell per value, the texts of
// the rows one after another in one buffer, each followed by a zero byte. The cells of a row
// lie together, and a row costs no allocation of its own. The tables of the file read in place
// and the fetched rows of a statement are both held so.

#include <bit>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jet/format/value.h"

namespace kolmar::jet::detail {

// One value, read in place; `text` stays valid while its rows live.
struct CellView {
    enum class Type : std::uint8_t { Null, Integer, Real, Text };
    Type type = Type::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view text;
};

class CellRows {
public:
    // A text is followed by a zero byte in the buffer; TerminatedText when it holds none
    // itself, so that its end is also where the first zero byte is.
    enum class Kind : std::uint8_t { Null, Integer, Real, Text, TerminatedText };

    // `owner` names the rows in error texts, for instance "Table Waypoints".
    CellRows(std::size_t columns, std::string owner);

    std::size_t columnCount() const { return columns_; }
    std::size_t rowCount() const { return rows_; }

    // A row is added value by value in column order, then finished; the values of a row
    // not given are NULL.
    void addNull() { push(Kind::Null, 0); }
    void addInteger(std::int64_t value) { push(Kind::Integer, value); }
    void addReal(double value) { push(Kind::Real, std::bit_cast<std::int64_t>(value)); }
    void addText(std::string_view text);
    void finishRow();
    // A whole row; values beyond `columnCount()` are left out.
    void appendRow(const std::vector<Value>& row);
    // Every row of `other`, which has as many columns, after these rows.
    void appendRows(const CellRows& other);
    // Room for `rows` rows and `textBytes` bytes of texts in all (as textBytes() counts them),
    // so that rows appended up to there are not copied again as the room grows.
    void reserve(std::size_t rows, std::size_t textBytes);
    std::size_t textBytes() const { return texts_.size(); }

    Kind kind(std::size_t row, std::size_t column) const {
        assert(column < columns_ && row * columns_ + column < kinds_.size());
        return kinds_[row * columns_ + column];
    }
    std::int64_t integer(std::size_t row, std::size_t column) const { return cell(row, column); }
    double real(std::size_t row, std::size_t column) const { return std::bit_cast<double>(cell(row, column)); }
    std::string_view text(std::size_t row, std::size_t column) const {
        const auto value = static_cast<std::uint64_t>(cell(row, column));
        return std::string_view(texts_).substr(value >> 32, value & 0xFFFFFFFFu);
    }
    CellView view(std::size_t row, std::size_t column) const;
    Value value(std::size_t row, std::size_t column) const;

    // The largest number of rows, and of text bytes, the cells can hold: a text cell keeps
    // its start and length in 32 bits each, and a row number takes 32 bits in an index.
    static constexpr std::uint64_t kLimit32 = 0xFFFFFFFFu;

private:
    void push(Kind kind, std::int64_t cell) {
        kinds_.push_back(kind);
        cells_.push_back(cell);
    }
    std::int64_t cell(std::size_t row, std::size_t column) const {
        assert(column < columns_ && row * columns_ + column < cells_.size());
        return cells_[row * columns_ + column];
    }

    std::size_t columns_;
    std::string owner_;
    std::vector<Kind> kinds_;          // row by row
    std::vector<std::int64_t> cells_;  // integers, bits of reals, or text start << 32 | length
    std::string texts_;
    std::size_t rows_ = 0;
};

}  // namespace kolmar::jet::detail
