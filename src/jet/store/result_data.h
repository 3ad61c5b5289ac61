// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fully fetched rows of a statement and the names of its result columns, held compactly
// (CellRows) with texts in the ANSI code page. A column selected as `X.Y` whose name Y is
// selected from more than one table is named "X.Y" (the table or alias as written); every
// other column keeps its plain name.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jet/store/cell_rows.h"
#include "jet/format/value.h"

namespace kolmar::jet {

class ResultData {
public:
    explicit ResultData(std::vector<std::string> columnNames = {});

    const std::vector<std::string>& columnNames() const { return columnNames_; }
    std::size_t columnCount() const { return columnNames_.size(); }
    std::size_t rowCount() const { return cells_.rowCount(); }
    bool empty() const { return rowCount() == 0; }

    // The cells of the row being added, in column order (CellRows); `finishRow` adds it at
    // the end.
    detail::CellRows& cells() { return cells_; }
    void finishRow();
    // Adds a whole row at the end; missing values are NULL.
    void appendRow(const std::vector<Value>& row);
    // Adds the rows of another result of the same columns, in their order, at the end.
    void appendRows(const ResultData& other);

    // A value of the row at `row` in the result's order.
    detail::CellView view(std::size_t row, std::size_t column) const { return cells_.view(stored(row), column); }
    Value value(std::size_t row, std::size_t column) const { return cells_.value(stored(row), column); }
    // Every row as values (tests, tools).
    std::vector<std::vector<Value>> rows() const;

    // Puts the rows in a new order: `order[i]` is the number, in the order so far, of the
    // row that becomes row i. `order` holds each row once.
    void reorder(std::vector<std::uint32_t> order);

private:
    std::size_t stored(std::size_t row) const { return order_.empty() ? row : order_[row]; }

    std::vector<std::string> columnNames_;
    detail::CellRows cells_;
    std::vector<std::uint32_t> order_;  // the stored row of each row; empty in stored order
};

}  // namespace kolmar::jet
