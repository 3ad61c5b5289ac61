// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The properties of an object as Access keeps them in the catalog's column LvProp: "MR2\0" (Jet
// 4), then chunks, each its length (4 bytes, itself included) and kind (2 bytes): the list of
// property names (kind 0x80: each a 2-byte byte count and UTF-16LE text), the object's own
// values (kind 0x00) and a column's values (kind 0x01). A chunk of values opens with a name
// block (its length, 4 bytes, itself included; past 6 bytes, the column's name as a 2-byte
// byte count and UTF-16LE text), then the values, each its length (2 bytes, itself included),
// a flag byte, the value's type, the index of its name in the list (2 bytes), the data's byte
// count (2 bytes) and the data. All numbers little-endian.
//
// A table replaced by one of other columns keeps only the properties that still apply: its
// own, less those written against its old columns (the name map of Access's Name AutoCorrect,
// its saved filter and order, its validation rule and text), and the chunks of the columns it
// still has, of the same name and type.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "jet/format/page_channel.h"
#include "jet/format/table_definition.h"

namespace kolmar::jet::format {

// A column of a table's old definition and whether the new one has it (the same name, letter
// case not counting, and the same type).
struct ColumnKept {
    std::u16string name;
    bool kept = false;
};

// The properties `before` without those that name what the table no longer has; an empty
// optional when nothing is dropped, or when `before` is not a property block this reads whole
// (then it is left as it is).
std::optional<Bytes> propertiesForReplacedTable(std::span<const std::uint8_t> before, const std::vector<ColumnKept>& columns);

}  // namespace kolmar::jet::format
