// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/dataset.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "jet/store/database.h"
#include "jet/store/sql_text.h"
#include "platform/ascii_text.h"
#include "platform/error.h"

namespace kolmar::jet {

namespace {

using platform::equalsIgnoringCase;
using platform::trimBlanks;

// A double as text: 15 significant digits, no trailing zeros, an exponent written "E-6" or
// "E20" for very small and very large magnitudes.
std::string doubleText(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (error != std::errc()) return "0";
    std::string text(buffer, end);
    const std::size_t e = text.find('e');
    if (e == std::string::npos) return text;
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    std::string sign;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        if (exponent[0] == '-') sign = "-";
        exponent.erase(0, 1);
    }
    while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
    return mantissa + "E" + sign + exponent;
}

std::int64_t textToInteger(std::string_view text) {
    std::string_view digits = trimBlanks(text);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw Error("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

double textToDouble(std::string_view text) {
    std::string_view digits = trimBlanks(text);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw Error("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

std::string textOf(const detail::CellView& v) {
    switch (v.type) {
        case detail::CellView::Type::Text:
            return std::string(v.text);
        case detail::CellView::Type::Integer:
            return std::to_string(v.integer);
        case detail::CellView::Type::Real:
            return doubleText(v.real);
        case detail::CellView::Type::Null:
            break;
    }
    return {};
}

double doubleOf(const detail::CellView& v) {
    switch (v.type) {
        case detail::CellView::Type::Real:
            return v.real;
        case detail::CellView::Type::Integer:
            return static_cast<double>(v.integer);
        case detail::CellView::Type::Text:
            return textToDouble(v.text);
        case detail::CellView::Type::Null:
            break;
    }
    return 0;
}

}  // namespace

void Dataset::addCalculatedField(const std::string& name) { calculatedNames_.push_back(name); }

void Dataset::open() {
    if (active_) return;
    std::shared_ptr<ResultData> data = fetch();
    data_ = data ? std::move(data) : std::make_shared<ResultData>();
    names_ = data_->columnNames();
    names_.insert(names_.end(), calculatedNames_.begin(), calculatedNames_.end());
    calculated_.assign(calculatedNames_.size(), Value{});
    position_ = 0;
    eof_ = data_->empty();
    active_ = true;
    try {
        if (onOpen_) onOpen_(*this);
        if (!eof_) calculate();
    } catch (...) {
        close();
        throw;
    }
}

void Dataset::close() {
    active_ = false;
    data_.reset();
    calculated_.clear();
    position_ = 0;
    eof_ = true;
}

void Dataset::first() {
    if (!active_) throw Error("Cannot perform this operation on a closed dataset (" + describe() + ").");
    position_ = 0;
    eof_ = data_->empty();
    if (!eof_) calculate();
}

void Dataset::next() {
    if (!active_) throw Error("Cannot perform this operation on a closed dataset (" + describe() + ").");
    if (eof_) return;
    if (position_ + 1 < data_->rowCount()) {
        ++position_;
        calculate();
    } else {
        eof_ = true;  // stays on the last row
    }
}

bool Dataset::eof() const { return !active_ || eof_; }

int Dataset::recordCount() const {
    if (!active_) throw Error("Cannot perform this operation on a closed dataset (" + describe() + ").");
    return static_cast<int>(data_->rowCount());
}

int Dataset::fieldIndex(std::string_view name) const {
    if (active_) {
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (equalsIgnoringCase(names_[i], name)) return static_cast<int>(i);
    }
    throw Error("Field '" + std::string(name) + "' not found in " + describe() + ".");
}

const std::vector<std::string>& Dataset::fieldNames() const { return names_; }

detail::CellView Dataset::cell(int field) const {
    if (!active_) throw Error("Cannot perform this operation on a closed dataset (" + describe() + ").");
    if (field < 0 || static_cast<std::size_t>(field) >= names_.size())
        throw Error("Field index " + std::to_string(field) + " out of range in " + describe() + ".");
    const std::size_t dataColumns = data_->columnCount();
    if (static_cast<std::size_t>(field) < dataColumns)
        return data_->empty() ? detail::CellView{} : data_->view(position_, static_cast<std::size_t>(field));
    // A calculated field holds an integer once the handler has set it.
    detail::CellView view;
    if (const auto* integer = std::get_if<std::int64_t>(&calculated_[static_cast<std::size_t>(field) - dataColumns])) {
        view.type = detail::CellView::Type::Integer;
        view.integer = *integer;
    }
    return view;
}

bool Dataset::isNull(int field) const { return cell(field).type == detail::CellView::Type::Null; }

std::string Dataset::shownText(const detail::CellView& view) const {
    std::string text = textOf(view);
    if (controlsAsBlanks_)
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    return text;
}

std::string Dataset::asText(int field) const { return shownText(cell(field)); }

std::int64_t Dataset::asInteger(int field) const {
    const detail::CellView v = cell(field);
    switch (v.type) {
        case detail::CellView::Type::Integer:
            return v.integer;
        case detail::CellView::Type::Real: {
            const double rounded = std::nearbyint(v.real);  // halves to the even integer
            if (!(rounded >= -9.2233720368547758e18 && rounded < 9.2233720368547758e18))
                throw Error("'" + doubleText(v.real) + "' is not a valid integer value");
            return static_cast<std::int64_t>(rounded);
        }
        case detail::CellView::Type::Text:
            return textToInteger(v.text);
        case detail::CellView::Type::Null:
            break;
    }
    return 0;
}

double Dataset::asDouble(int field) const { return doubleOf(cell(field)); }

std::string Dataset::textAt(std::size_t row, int field) const { return shownText(cellAt(row, field)); }

double Dataset::doubleAt(std::size_t row, int field) const { return doubleOf(cellAt(row, field)); }

detail::CellView Dataset::cellAt(std::size_t row, int field) const {
    if (!active_) throw Error("Cannot perform this operation on a closed dataset (" + describe() + ").");
    if (field < 0 || static_cast<std::size_t>(field) >= data_->columnCount())
        throw Error("Field index " + std::to_string(field) + " out of range in " + describe() + ".");
    if (row >= data_->rowCount())
        throw Error("Row " + std::to_string(row + 1) + " is beyond the end of " + describe() + ".");
    return data_->view(row, static_cast<std::size_t>(field));
}

bool Dataset::asBoolean(int field) const {
    const detail::CellView v = cell(field);
    switch (v.type) {
        case detail::CellView::Type::Integer:
            return v.integer != 0;
        case detail::CellView::Type::Real:
            return v.real != 0;
        case detail::CellView::Type::Text: {
            const char c = v.text.empty() ? '\0' : v.text[0];
            return c == 'T' || c == 't' || c == 'Y' || c == 'y';
        }
        case detail::CellView::Type::Null:
            break;
    }
    return false;
}

void Dataset::setCalculated(int field, std::int64_t value) {
    if (!active_) throw Error("Cannot perform this operation on a closed dataset (" + describe() + ").");
    const std::size_t dataColumns = data_->columnCount();
    if (field < 0 || static_cast<std::size_t>(field) < dataColumns || static_cast<std::size_t>(field) >= names_.size())
        throw Error("Field index " + std::to_string(field) + " of " + describe() + " is not a calculated field.");
    calculated_[static_cast<std::size_t>(field) - dataColumns] = value;
}

void Dataset::appendFetchedRow(int field, std::string_view ansiText) {
    if (!active_) return;
    detail::CellRows& cells = data_->cells();
    for (std::size_t c = 0; c < data_->columnCount(); ++c) {
        if (c == static_cast<std::size_t>(field))
            cells.addText(ansiText);
        else
            cells.addNull();
    }
    data_->finishRow();
    position_ = data_->rowCount() - 1;  // the appended row becomes the current one
    eof_ = false;
    calculate();
}

void Dataset::calculate() {
    calculated_.assign(calculatedNames_.size(), Value{});
    if (onCalcFields_) onCalcFields_(*this);
}

std::string Query::commandText() const {
    std::string text;
    for (const std::string& line : sql) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::shared_ptr<ResultData> Query::fetch() {
    if (!database()) throw Error("The " + describe() + " has no database connection.");
    return database()->select(commandText());
}

std::string Query::describe() const { return "query \"" + detail::oneLine(commandText(), 80) + "\""; }

bool Table::containsValue(std::string_view column, std::string_view ansiValue) {
    if (!database()) throw Error("The " + describe() + " has no database connection.");
    return database()->containsValue(tableName, column, ansiValue);
}

void Table::appendValue(std::string_view column, std::string_view ansiValue) {
    if (!database()) throw Error("The " + describe() + " has no database connection.");
    const int field = active() ? fieldIndex(column) : -1;
    database()->appendValue(tableName, column, ansiValue);
    showAppended(field, column, ansiValue);
}

bool Table::appendNewValue(std::string_view column, std::string_view ansiValue) {
    if (!database()) throw Error("The " + describe() + " has no database connection.");
    const int field = active() ? fieldIndex(column) : -1;
    if (!database()->appendNewValue(tableName, column, ansiValue)) return false;
    showAppended(field, column, ansiValue);
    return true;
}

void Table::showAppended(int field, std::string_view column, std::string_view ansiValue) {
    if (field < 0) return;
    // The open table shows the new row as the database stores it.
    appendFetchedRow(field, database()->storedValue(tableName, column, ansiValue));
}

std::shared_ptr<ResultData> Table::fetch() {
    if (!database()) throw Error("The " + describe() + " has no database connection.");
    return database()->selectTable(tableName, indexFieldNames);
}

std::string Table::describe() const { return "table " + tableName; }

void Command::execute() {
    if (!database_) throw Error("The command \"" + detail::oneLine(commandText, 80) + "\" has no database connection.");
    database_->execute(commandText);
}

}  // namespace kolmar::jet
