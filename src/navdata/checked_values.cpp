// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/checked_values.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string>

#include "platform/ascii_text.h"
#include "platform/error.h"

namespace kolmar::navdata {

namespace {

// "Latitude" of "Waypoints_1.Latitude".
std::string_view plainName(std::string_view column) {
    const std::size_t dot = column.rfind('.');
    return dot == std::string_view::npos ? column : column.substr(dot + 1);
}

std::string numberText(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

// The index of a column of the row set; none when it has no such column (the pass that reads
// it names it then).
std::optional<int> fieldOf(const jet::Dataset& rows, std::string_view name) {
    const std::vector<std::string>& names = rows.fieldNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (platform::equalsIgnoringCase(names[i], name)) return static_cast<int>(i);
    return std::nullopt;
}

std::string rowText(const jet::Dataset& rows, std::size_t row, const std::vector<std::string_view>& names) {
    std::string text;
    for (std::string_view name : names) {
        const auto field = fieldOf(rows, name);
        if (!field) continue;
        text += text.empty() ? " " : ", ";
        text += std::string(name) + " " + rows.textAt(row, *field);
    }
    return text.empty() ? " " + std::to_string(row + 1) : text;
}

}  // namespace

void checkRanges(const jet::Dataset& rows, const std::vector<ColumnRange>& ranges) {
    const std::size_t count = static_cast<std::size_t>(rows.recordCount());
    for (const ColumnRange& range : ranges) {
        const auto found = fieldOf(rows, range.column);
        if (!found) continue;
        const int field = *found;
        for (std::size_t row = 0; row < count; ++row) {
            const double value = rows.doubleAt(row, field);
            if (value >= range.low && value <= range.high) continue;
            throw Error("Table " + std::string(range.table) + ", row" + rowText(rows, row, range.rowNames) + ": " +
                        std::string(plainName(range.column)) + " " + rows.textAt(row, field) + " lies outside " +
                        numberText(range.low) + " to " + numberText(range.high) +
                        "; mend the row in the database before converting it");
        }
    }
}

std::int64_t idAt(const jet::Dataset& rows, std::size_t row, int field, std::string_view table,
                  std::string_view column) {
    const std::string text = rows.textAt(row, field);
    if (text.empty()) return 0;
    std::int32_t id = 0;
    const char* begin = text.data() + (text.front() == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size() || begin == end)
        throw Error("Table " + std::string(table) + ", column " + std::string(column) + ": \"" + text +
                    "\" is no ID, which is a whole number from " +
                    std::to_string(std::numeric_limits<std::int32_t>::min()) + " to " +
                    std::to_string(std::numeric_limits<std::int32_t>::max()));
    return id;
}

}  // namespace kolmar::navdata
