// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Values and column kinds of the database engine.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kolmar::jet {

// The column kinds of Jet tables that the engine maps.
enum class ColumnType { Boolean, Byte, Integer, Long, Double, Text, Memo };

struct Column {
    std::string name;
    ColumnType type = ColumnType::Text;
    int width = 255;  // characters, for Text; ignored otherwise
};

// A field value: NULL, an integer (Boolean, Byte, Integer, Long), a double, or a text in the
// ANSI code page.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

// A table given directly to the engine's working store (tests, tools).
struct TableData {
    std::string name;
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
};

}  // namespace kolmar::jet
