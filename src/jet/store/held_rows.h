// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of one table of the database file, decoded once and held in memory row by row
// (CellRows). The working store reads them in place (held_table_module.h) instead of
// copying them.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jet/store/cell_rows.h"
#include "jet/format/value.h"

namespace kolmar::jet::detail {

class HeldRows {
public:
    using Kind = CellRows::Kind;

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
    std::size_t rowCount() const { return cells_.rowCount(); }

    // Adds a row of `columnCount()` values; texts in UTF-8.
    void append(const std::vector<Value>& row);
    // Adds the rows of other rows of the same table (read from later pages).
    void appendRows(const HeldRows& other);
    // Room for `rows` rows with `textBytes` bytes of texts in all (CellRows::reserve).
    void reserve(std::size_t rows, std::size_t textBytes) { cells_.reserve(rows, textBytes); }
    std::size_t textBytes() const { return cells_.textBytes(); }

    Kind kind(std::size_t row, std::size_t column) const { return cells_.kind(row, column); }
    std::int64_t integer(std::size_t row, std::size_t column) const { return cells_.integer(row, column); }
    double real(std::size_t row, std::size_t column) const { return cells_.real(row, column); }
    std::string_view text(std::size_t row, std::size_t column) const { return cells_.text(row, column); }
    Value value(std::size_t row, std::size_t column) const { return cells_.value(row, column); }

    // Whether the column holds integers or NULLs only (an integer column of the file).
    bool integersOnly(std::size_t column) const { return integersOnly_[column]; }

    // The rows, in stored order, whose cell of an integers-only column equals `key`. The
    // column's index is built on the first lookup; lookups may come from several threads.
    std::pair<const std::uint32_t*, const std::uint32_t*> rowsWith(std::size_t column, std::int64_t key) const;

private:
    // Whether every cell of the column is an integer and each is greater than the one before.
    bool risesStrictly(std::size_t column) const;
    void buildIndex(std::size_t column) const;
    // Puts the rows of `order` (integer cells of the column, in stored order) in the order of
    // their values by counting them, in one pass, where the values lie close together (as
    // numbers given one by one do, gaps and repeats aside); false, changing nothing, where they
    // spread over more than kDenseSlotsPerRow values per row.
    bool sortDensely(std::vector<std::uint32_t>& order, std::size_t column) const;
    static constexpr std::uint64_t kDenseSlotsPerRow = 4;

    // The integer cells of a column ordered by value, then by row: their values and rows.
    // Built on the first lookup.
    struct ColumnIndex {
        std::atomic<bool> built{false};
        bool consecutive = false;  // keys[i] is keys[0] + i: a key's place is known
        std::vector<std::int64_t> keys;
        std::vector<std::uint32_t> rows;
    };

    std::string name_;
    std::vector<StoreColumn> storeColumns_;
    bool firstColumnMayBeKey_;
    CellRows cells_;
    std::vector<bool> integersOnly_;    // per column
    mutable std::deque<ColumnIndex> indexes_;  // per column
    mutable std::mutex indexBuilding_;
};

}  // namespace kolmar::jet::detail
