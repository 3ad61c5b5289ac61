// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/held_rows.h"

#include <algorithm>

#include "jet/store/sql_text.h"

namespace kolmar::jet::detail {

HeldRows::HeldRows(std::string name, std::vector<StoreColumn> columns, bool firstColumnMayBeKey)
    : name_(std::move(name)),
      storeColumns_(std::move(columns)),
      firstColumnMayBeKey_(firstColumnMayBeKey),
      cells_(storeColumns_.size(), "Table " + name_),
      integersOnly_(storeColumns_.size(), true),
      indexes_(storeColumns_.size()) {}

std::string HeldRows::declaration(bool firstColumnAsKey) const {
    std::string text = "(";
    for (std::size_t i = 0; i < storeColumns_.size(); ++i) {
        if (i) text += ", ";
        text += quoteName(storeColumns_[i].name) + " ";
        text += i == 0 && firstColumnAsKey ? std::string("INTEGER PRIMARY KEY") : storeColumns_[i].type;
    }
    return text + ")";
}

void HeldRows::append(const std::vector<Value>& row) {
    for (std::size_t c = 0; c < columnCount() && c < row.size(); ++c)
        if (!std::holds_alternative<std::int64_t>(row[c]) && !std::holds_alternative<std::monostate>(row[c]))
            integersOnly_[c] = false;
    cells_.appendRow(row);
}

void HeldRows::appendRows(const HeldRows& other) {
    cells_.appendRows(other.cells_);
    for (std::size_t c = 0; c < columnCount(); ++c) integersOnly_[c] = integersOnly_[c] && other.integersOnly_[c];
}

bool HeldRows::risesStrictly(std::size_t column) const {
    for (std::size_t r = 0; r < rowCount(); ++r) {
        if (kind(r, column) != Kind::Integer) return false;
        if (r > 0 && integer(r, column) <= integer(r - 1, column)) return false;
    }
    return true;
}

bool HeldRows::sortDensely(std::vector<std::uint32_t>& order, std::size_t column) const {
    if (order.empty()) return false;
    std::int64_t lowest = integer(order.front(), column), highest = lowest;
    for (const std::uint32_t row : order) {
        lowest = std::min(lowest, integer(row, column));
        highest = std::max(highest, integer(row, column));
    }
    // A value's slot is its distance from the lowest (taken without sign, so that it cannot
    // overflow); the values must span no more than a few slots per row.
    const auto slotOf = [this, column, lowest](std::uint32_t row) {
        return static_cast<std::size_t>(static_cast<std::uint64_t>(integer(row, column)) -
                                        static_cast<std::uint64_t>(lowest));
    };
    const std::uint64_t span = static_cast<std::uint64_t>(highest) - static_cast<std::uint64_t>(lowest);
    if (span >= kDenseSlotsPerRow * order.size()) return false;
    // Counted per value, then each row placed after the rows of the smaller values and the
    // earlier rows of its own value: the order of a stable sort.
    std::vector<std::uint32_t> start(static_cast<std::size_t>(span) + 2, 0);
    for (const std::uint32_t row : order) ++start[slotOf(row) + 1];
    for (std::size_t slot = 1; slot < start.size(); ++slot) start[slot] += start[slot - 1];
    std::vector<std::uint32_t> sorted(order.size());
    for (const std::uint32_t row : order) sorted[start[slotOf(row)]++] = row;
    order = std::move(sorted);
    return true;
}

void HeldRows::buildIndex(std::size_t column) const {
    const std::lock_guard<std::mutex> lock(indexBuilding_);
    ColumnIndex& index = indexes_[column];
    if (index.built.load(std::memory_order_relaxed)) return;  // built by another thread meanwhile
    std::vector<std::uint32_t> order;
    order.reserve(rowCount());
    for (std::size_t r = 0; r < rowCount(); ++r)
        if (kind(r, column) == Kind::Integer) order.push_back(static_cast<std::uint32_t>(r));
    // A column numbered in stored order is its own order.
    const auto byValue = [this, column](std::uint32_t a, std::uint32_t b) {
        return integer(a, column) < integer(b, column);
    };
    if (!std::is_sorted(order.begin(), order.end(), byValue)) {
        if (!sortDensely(order, column)) std::stable_sort(order.begin(), order.end(), byValue);
    }
    index.keys.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) index.keys[i] = integer(order[i], column);
    index.rows = std::move(order);
    index.consecutive = true;
    for (std::size_t i = 1; i < index.keys.size() && index.consecutive; ++i)
        index.consecutive = index.keys[i] == index.keys[i - 1] + 1;
    index.built.store(true, std::memory_order_release);
}

std::pair<const std::uint32_t*, const std::uint32_t*> HeldRows::rowsWith(std::size_t column, std::int64_t key) const {
    ColumnIndex& index = indexes_[column];
    if (!index.built.load(std::memory_order_acquire)) buildIndex(column);
    if (index.consecutive) {
        const std::uint32_t* rows = index.rows.data();
        if (index.keys.empty() || key < index.keys.front() || key > index.keys.back()) return {rows, rows};
        const auto place = static_cast<std::size_t>(key - index.keys.front());
        return {rows + place, rows + place + 1};
    }
    const auto [first, last] = std::equal_range(index.keys.begin(), index.keys.end(), key);
    const std::uint32_t* rows = index.rows.data();
    return {rows + (first - index.keys.begin()), rows + (last - index.keys.begin())};
}

}  // namespace kolmar::jet::detail
