// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The writer's model of a table: its columns in Jet's own terms, its indexes, the layout of its
// rows, and the cell values of a row in the form they are stored.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "jet/format/page_file.h"

namespace kolmar::jet::format {

// Column types (JetType), column flags and index flags are those of jet/format/jet_format.h.

inline constexpr std::uint16_t kGeneralSortOrder = 0x0409;

struct ColumnDef {
    std::u16string name;
    JetType type = JetType::Text;
    // Bytes of the definition's length field: 2 per character for Text, the byte count for
    // Binary, 0 for Memo and OLE; the fixed types have their size.
    std::uint16_t length = 0;
    bool unicodeCompression = false;  // Text and Memo
    // A Text column of fixed width (char(n) of Jet's DDL): stored in the row's fixed area,
    // `length` bytes of UTF-16 padded with blanks, never compressed.
    bool fixedText = false;
    std::uint8_t extraFlags = 0;      // kHiddenSystemColumn, kSecurityIdentifier
    std::uint16_t misc = 0;           // sort order of text columns (system tables: on every column)
};

struct IndexDef {
    std::u16string name;
    std::vector<int> columns;  // column numbers, ascending order
    std::uint8_t flags = kWrittenByJet4;
    bool primaryKey = false;
    std::uint8_t cascade = 0;  // the two cascade bytes of the logical index (4 on system tables)
    bool sharedPrefix = false;  // its pages stored with the prefix their entries share, as Access stores them
};

struct TableDef {
    std::u16string name;
    bool system = false;
    std::vector<ColumnDef> columns;  // in column-number order
    std::vector<IndexDef> indexes;   // in the order of their physical entries
    // The order in which the definition lists the columns and the logical indexes (system
    // tables list them by name); empty means in number order.
    std::vector<int> columnListing;
    std::vector<int> indexListing;
};

bool isFixedLength(JetType type);
bool isLongValue(JetType type);  // Memo and OLE, stored through a long-value reference
std::uint16_t fixedSize(JetType type);

// A stored cell: NULL, an integer (Boolean, Byte, Integer, Long), a double (Double, DateTime),
// a text (Text, Memo) or raw bytes (Binary, OLE).
using Cell = std::variant<std::monostate, std::int64_t, double, std::u16string, Bytes>;

// Where each column's value lives in a row.
struct RowLayout {
    struct Slot {
        bool fixed = false;
        std::uint16_t fixedOffset = 0;  // within the fixed area
        std::uint16_t variableIndex = 0;
        std::uint16_t variableBefore = 0;  // variable columns with a lower number
    };
    std::vector<Slot> slots;
    std::uint16_t fixedAreaSize = 0;
    std::uint16_t variableCount = 0;
};

RowLayout layoutOf(const TableDef& table);

// Whether a column's values lie in the fixed area of a row, and how many bytes they take there.
bool isFixedColumn(const ColumnDef& column);
std::uint16_t fixedColumnSize(const ColumnDef& column);

}  // namespace kolmar::jet::format
