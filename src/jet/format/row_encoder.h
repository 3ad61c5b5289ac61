// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Encodes the rows of one table in Jet 4's row form:
//   column count (2) | fixed-length area | variable-length values | end offset (2) |
//   offsets of the variable values, last first (2 each) | count of variable values (2) |
//   presence bits, one per column (a Boolean's value is its bit).
// A table without variable-length columns stores neither the offsets nor their count. Long
// values (Memo, OLE) are kept in the row when short, in long-value pages otherwise.

#include <map>
#include <memory>
#include <vector>

#include "jet/format/data_pages.h"
#include "jet/format/table_definition.h"

namespace kolmar::jet::format {

class RowEncoder {
public:
    // Rows of `table` laid out as Jet lays it out (laidOut).
    RowEncoder(const TableDefinition& table, PageFile& file);

    // The stored row; raises std::length_error when it does not fit on a page.
    Bytes encode(const std::vector<Cell>& cells);

    // The long-value pages of a Memo or OLE column (column number); null for other columns.
    const LongValueWriter* longValues(int column) const;

private:
    // A row being encoded: its null mask, fixed area and variable-length values.
    struct Parts;
    void placeCell(Parts& parts, std::size_t column, const Cell& cell) const;
    // Long values: references first, then the short ones move into the row while it has room.
    void placeLongValues(Parts& parts);
    Bytes assemble(const Parts& parts) const;

    TableDefinition table_;
    std::uint16_t fixedAreaSize_ = 0;
    std::uint16_t variableCount_ = 0;
    std::map<int, std::unique_ptr<LongValueWriter>> longValues_;
};

// A long value that stays in its row is at most this long, as Access keeps it.
inline constexpr std::size_t kMaxInlineLongValue = 64;
// A memo text longer than this is stored without Unicode compression.
inline constexpr std::size_t kMaxCompressedMemoCharacters = 1024;

}  // namespace kolmar::jet::format
