#include "jet/held_rows.h"

#include <algorithm>
#include <bit>

#include "jet/sql_text.h"
#include "platform/error.h"

namespace kolmar::jet::detail {

namespace {

// A text cell keeps its start and length in 32 bits each; a row number takes 32 bits in an
// index.
constexpr std::uint64_t kLimit32 = 0xFFFFFFFFu;

}  // namespace

HeldRows::HeldRows(std::string name, std::vector<StoreColumn> columns, bool firstColumnMayBeKey)
    : name_(std::move(name)),
      storeColumns_(std::move(columns)),
      firstColumnMayBeKey_(firstColumnMayBeKey),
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
    if (rows_ >= kLimit32) throw Error("Table " + name_ + " has more rows than the engine can hold.");
    for (std::size_t c = 0; c < columnCount(); ++c) {
        const Value& value = row[c];
        if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            kinds_.push_back(Kind::Integer);
            cells_.push_back(*integer);
        } else if (const auto* number = std::get_if<double>(&value)) {
            kinds_.push_back(Kind::Real);
            cells_.push_back(std::bit_cast<std::int64_t>(*number));
            integersOnly_[c] = false;
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            if (texts_.size() + text->size() + 1 > kLimit32)
                throw Error("Table " + name_ + " holds more text than the engine can hold.");
            kinds_.push_back(text->find('\0') == std::string::npos ? Kind::TerminatedText : Kind::Text);
            cells_.push_back(static_cast<std::int64_t>((texts_.size() << 32) | text->size()));
            texts_ += *text;
            texts_ += '\0';
            integersOnly_[c] = false;
        } else {
            kinds_.push_back(Kind::Null);
            cells_.push_back(0);
        }
    }
    ++rows_;
}

Value HeldRows::value(std::size_t row, std::size_t column) const {
    switch (kind(row, column)) {
        case Kind::Integer:
            return integer(row, column);
        case Kind::Real:
            return real(row, column);
        case Kind::Text:
        case Kind::TerminatedText:
            return std::string(text(row, column));
        case Kind::Null:
            break;
    }
    return Value{};
}

bool HeldRows::risesStrictly(std::size_t column) const {
    for (std::size_t r = 0; r < rows_; ++r) {
        if (kind(r, column) != Kind::Integer) return false;
        if (r > 0 && integer(r, column) <= integer(r - 1, column)) return false;
    }
    return true;
}

std::pair<const std::uint32_t*, const std::uint32_t*> HeldRows::rowsWith(std::size_t column, std::int64_t key) const {
    ColumnIndex& index = indexes_[column];
    if (!index.built) {
        std::vector<std::uint32_t> order;
        order.reserve(rows_);
        for (std::size_t r = 0; r < rows_; ++r)
            if (kind(r, column) == Kind::Integer) order.push_back(static_cast<std::uint32_t>(r));
        // A column numbered in stored order is its own order.
        const auto byValue = [this, column](std::uint32_t a, std::uint32_t b) {
            return integer(a, column) < integer(b, column);
        };
        if (!std::is_sorted(order.begin(), order.end(), byValue))
            std::stable_sort(order.begin(), order.end(), byValue);
        index.keys.resize(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) index.keys[i] = integer(order[i], column);
        index.rows = std::move(order);
        index.consecutive = true;
        for (std::size_t i = 1; i < index.keys.size() && index.consecutive; ++i)
            index.consecutive = index.keys[i] == index.keys[i - 1] + 1;
        index.built = true;
    }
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
