// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/cell_rows.h"

#include <cstring>

#include "platform/error.h"

namespace kolmar::jet::detail {

CellRows::CellRows(std::size_t columns, std::string owner) : columns_(columns), owner_(std::move(owner)) {}

void CellRows::addText(std::string_view text) {
    if (texts_.size() + text.size() + 1 > kLimit32) throw Error(owner_ + " holds more text than the engine can hold.");
    const bool terminated = std::memchr(text.data(), '\0', text.size()) == nullptr;
    push(terminated ? Kind::TerminatedText : Kind::Text, static_cast<std::int64_t>((texts_.size() << 32) | text.size()));
    texts_ += text;
    texts_ += '\0';
}

void CellRows::finishRow() {
    if (rows_ >= kLimit32) throw Error(owner_ + " has more rows than the engine can hold.");
    const std::size_t end = (rows_ + 1) * columns_;
    assert(kinds_.size() <= end && "a row holds at most one value per column");
    while (kinds_.size() < end) addNull();
    ++rows_;
}

void CellRows::appendRow(const std::vector<Value>& row) {
    for (std::size_t c = 0; c < columns_ && c < row.size(); ++c) {
        const Value& value = row[c];
        if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            addInteger(*integer);
        } else if (const auto* number = std::get_if<double>(&value)) {
            addReal(*number);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            addText(*text);
        } else {
            addNull();
        }
    }
    finishRow();
}

void CellRows::reserve(std::size_t rows, std::size_t textBytes) {
    kinds_.reserve(rows * columns_);
    cells_.reserve(rows * columns_);
    texts_.reserve(textBytes);
}

void CellRows::appendRows(const CellRows& other) {
    if (rows_ + other.rows_ > kLimit32) throw Error(owner_ + " has more rows than the engine can hold.");
    if (texts_.size() + other.texts_.size() > kLimit32) throw Error(owner_ + " holds more text than the engine can hold.");
    const std::size_t firstCell = cells_.size();
    const std::uint64_t textShift = static_cast<std::uint64_t>(texts_.size()) << 32;
    kinds_.insert(kinds_.end(), other.kinds_.begin(), other.kinds_.end());
    cells_.insert(cells_.end(), other.cells_.begin(), other.cells_.end());
    for (std::size_t i = firstCell; i < cells_.size(); ++i)
        if (kinds_[i] == Kind::Text || kinds_[i] == Kind::TerminatedText)
            cells_[i] = static_cast<std::int64_t>(static_cast<std::uint64_t>(cells_[i]) + textShift);
    texts_ += other.texts_;
    rows_ += other.rows_;
}

CellView CellRows::view(std::size_t row, std::size_t column) const {
    CellView view;
    switch (kind(row, column)) {
        case Kind::Integer:
            view.type = CellView::Type::Integer;
            view.integer = integer(row, column);
            break;
        case Kind::Real:
            view.type = CellView::Type::Real;
            view.real = real(row, column);
            break;
        case Kind::Text:
        case Kind::TerminatedText:
            view.type = CellView::Type::Text;
            view.text = text(row, column);
            break;
        case Kind::Null:
            break;
    }
    return view;
}

Value CellRows::value(std::size_t row, std::size_t column) const {
    const CellView cell = view(row, column);
    switch (cell.type) {
        case CellView::Type::Integer:
            return cell.integer;
        case CellView::Type::Real:
            return cell.real;
        case CellView::Type::Text:
            return std::string(cell.text);
        case CellView::Type::Null:
            break;
    }
    return Value{};
}

}  // namespace kolmar::jet::detail
