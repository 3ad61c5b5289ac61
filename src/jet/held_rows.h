#pragma once
// The rows of one table of the database file, decoded once and held in memory row by row:
// a kind and an 8-byte value per cell, the texts of the rows one after another in one
// buffer, so that the cells of a row lie together. The working store reads them in place
// (held_table_module.h) instead of copying them.

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jet/value.h"

namespace kolmar::jet::detail {

class HeldRows {
public:
    // A text is followed by a zero byte in the buffer; TerminatedText when it holds none
    // itself, so that its end is also where the first zero byte is.
    enum class Kind : std::uint8_t { Null, Integer, Real, Text, TerminatedText };

    // A column as the store declares it: its name and type ("INTEGER", "TEXT COLLATE JET").
    struct StoreColumn {
        std::string name;  // UTF-8
        std::string type;
    };

    // `firstColumnMayBeKey`: the first column is an integer column of the file that may
    // serve as the row id of a copy in the store.
    HeldRows(std::string name, std::vector<StoreColumn> columns, bool firstColumnMayBeKey);

    const std::string& name() const { return name_; }  // UTF-8, as the catalog spells it
    std::size_t columnCount() const { return storeColumns_.size(); }
    // The column list of the table in the store, "(a INTEGER, b TEXT COLLATE JET)"; with
    // `firstColumnAsKey` the first column is the INTEGER PRIMARY KEY.
    std::string declaration(bool firstColumnAsKey) const;
    // Whether a copy in the store keeps the first column as its row id: it may, and it rises
    // from row to row, as a table numbered by its ID does. The stored order, by which the row
    // id breaks the ties of every ORDER BY, then stays the same.
    bool firstColumnIsKey() const { return firstColumnMayBeKey_ && risesStrictly(0); }
    std::size_t rowCount() const { return rows_; }

    // Adds a row of `columnCount()` values; texts in UTF-8.
    void append(const std::vector<Value>& row);

    Kind kind(std::size_t row, std::size_t column) const { return kinds_[row * columnCount() + column]; }
    std::int64_t integer(std::size_t row, std::size_t column) const { return cell(row, column); }
    double real(std::size_t row, std::size_t column) const { return std::bit_cast<double>(cell(row, column)); }
    std::string_view text(std::size_t row, std::size_t column) const {
        const auto value = static_cast<std::uint64_t>(cell(row, column));
        return std::string_view(texts_).substr(value >> 32, value & 0xFFFFFFFFu);
    }
    Value value(std::size_t row, std::size_t column) const;

    // Whether the column holds integers or NULLs only (an integer column of the file).
    bool integersOnly(std::size_t column) const { return integersOnly_[column]; }

    // The rows, in stored order, whose cell of an integers-only column equals `key`. The
    // column's index is built on the first lookup.
    std::pair<const std::uint32_t*, const std::uint32_t*> rowsWith(std::size_t column, std::int64_t key) const;

private:
    // Whether every cell of the column is an integer and each is greater than the one before.
    bool risesStrictly(std::size_t column) const;
    std::int64_t cell(std::size_t row, std::size_t column) const { return cells_[row * columnCount() + column]; }

    // The integer cells of a column ordered by value, then by row: their values and rows.
    // Built on the first lookup.
    struct ColumnIndex {
        bool built = false;
        bool consecutive = false;  // keys[i] is keys[0] + i: a key's place is known
        std::vector<std::int64_t> keys;
        std::vector<std::uint32_t> rows;
    };

    std::string name_;
    std::vector<StoreColumn> storeColumns_;
    bool firstColumnMayBeKey_;
    std::vector<Kind> kinds_;           // row by row
    std::vector<std::int64_t> cells_;   // integers, bits of reals, or text start << 32 | length
    std::string texts_;
    std::vector<bool> integersOnly_;    // per column
    mutable std::vector<ColumnIndex> indexes_;  // per column
    std::size_t rows_ = 0;
};

}  // namespace kolmar::jet::detail
