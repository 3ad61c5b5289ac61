// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/result_data.h"

namespace kolmar::jet {

ResultData::ResultData(std::vector<std::string> columnNames)
    : columnNames_(std::move(columnNames)), cells_(columnNames_.size(), "The result of a statement") {}

void ResultData::finishRow() {
    cells_.finishRow();
    if (!order_.empty()) order_.push_back(static_cast<std::uint32_t>(cells_.rowCount() - 1));
}

void ResultData::appendRow(const std::vector<Value>& row) {
    cells_.appendRow(row);
    if (!order_.empty()) order_.push_back(static_cast<std::uint32_t>(cells_.rowCount() - 1));
}

void ResultData::appendRows(const ResultData& other) {
    const std::size_t first = rowCount();
    if (order_.empty() && other.order_.empty()) {
        cells_.appendRows(other.cells_);
        return;
    }
    if (order_.empty())
        for (std::size_t r = 0; r < first; ++r) order_.push_back(static_cast<std::uint32_t>(r));
    cells_.appendRows(other.cells_);
    for (std::size_t r = 0; r < other.rowCount(); ++r)
        order_.push_back(static_cast<std::uint32_t>(first + other.stored(r)));
}

std::vector<std::vector<Value>> ResultData::rows() const {
    std::vector<std::vector<Value>> values(rowCount());
    for (std::size_t r = 0; r < values.size(); ++r)
        for (std::size_t c = 0; c < columnCount(); ++c) values[r].push_back(value(r, c));
    return values;
}

void ResultData::reorder(std::vector<std::uint32_t> order) {
    if (!order_.empty())
        for (std::uint32_t& row : order) row = order_[row];
    order_ = std::move(order);
}

}  // namespace kolmar::jet
