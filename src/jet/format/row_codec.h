// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of a table as a data page stores them, read and written. Jet 4's row form:
//   column count (2) | fixed-length area | variable-length values | end offset (2) |
//   offsets of the variable values, last first (2 each) | count of variable values (2) |
//   presence bits, one per column (a Boolean's value is its bit).
// A table without variable-length columns stores neither the offsets nor their count. Jet 3
// counts columns and variable values in one byte, its offsets one byte each with a table of
// jumps over each 256 bytes of the row. Long values (Memo, OLE) are kept in the row when
// short, in long-value pages otherwise.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "jet/format/data_page.h"
#include "jet/format/long_value.h"
#include "jet/format/page_channel.h"
#include "jet/format/table_definition.h"
#include "jet/format/value.h"

namespace kolmar::jet::format {

// Where the parts of a stored row lie: its column count, null mask and variable-length values.
class RowFrame {
public:
    // The frame of the row at `place` of `page`, of the table `table` (which names it in the
    // messages of damage: a row that does not fit its own bytes).
    RowFrame(const PageReader& pages, const PageBuffer& page, const RowPlace& place, const TableDefinition& table);

    // Columns the row was written with: a column numbered from there on was added later.
    std::size_t columnCount() const { return columns_; }
    // The column's bit of the null mask (a Boolean's value); false for a column added later.
    bool present(int number) const;
    // Where a fixed-length value lies on the page, [from, to); damage when past the row's data.
    std::pair<std::size_t, std::size_t> fixedValue(const ColumnDefinition& column) const;
    // Where the `index`-th variable-length value lies on the page; nothing when the row has none.
    std::optional<std::pair<std::size_t, std::size_t>> variableValue(std::size_t index) const;

    [[noreturn]] void damaged(const std::string& detail) const;

private:
    void readJet3Offsets();
    void readJet4Offsets();

    const PageReader& pages_;
    const PageBuffer& page_;
    const std::string& table_;
    std::size_t start_, end_, countSize_;
    std::size_t columns_ = 0;
    std::size_t maskSize_ = 0, maskStart_ = 0;
    std::size_t dataLimit_ = 0;  // from the row's start
    std::vector<std::size_t> offsets_;  // of the variable values from the row's start, then their end
};

// Decodes the row at `place` of `page` into `values` (one per column of `table`). Texts are
// UTF-8; Boolean, Byte, Integer, Long and Complex give integers (true is 1); Single, Double,
// Money and DateTime give doubles; binary kinds give NULL. A row that does not fit its own
// bytes is damage. `longValues` is the calling thread's buffer for long-value pages.
void decodeRow(PageReader& pages, const FileTable& table, const PageBuffer& page, const RowPlace& place,
               std::vector<Value>& values, PageBuffer& longValues);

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

// A memo text longer than this is stored without Unicode compression.
inline constexpr std::size_t kMaxCompressedMemoCharacters = 1024;

// The data row `row` of Jet 4 whose long value kept in the row, of `length` bytes after its
// 12-byte reference at `at`, becomes the shorter `value`: the reference and the offsets of the
// variable values after it follow. An empty optional when the row does not read whole.
std::optional<Bytes> rowWithShorterValue(std::span<const std::uint8_t> row, std::size_t at, std::size_t length,
                                         std::span<const std::uint8_t> value);

}  // namespace kolmar::jet::format
