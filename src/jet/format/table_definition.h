// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Table definitions: the one model of a table of a Jet file, which the reader reads from its
// definition pages, the creator writes into a new file and the changer both reads and writes.
// A definition is its columns in Jet's own terms (with the places of their values in a row),
// its indexes and the order the definition page lists them in; what a table stores besides
// (its row count, the row pointers of its usage maps, its index roots) is its TableStorage.
//
// The definition page (type 0x02), in Jet 4:
//   0  type, 1, free space, next definition page (0)
//   8  length of the definition, structure tag, rows, next autonumber, autonumber flag
//  40  table type (0x4E user, 0x53 system), column counts, index counts, usage maps
//  63  per physical index: row statistics (12 bytes)
//      per column: 25 bytes; then the column names (UTF-16, with their byte length)
//      per physical index: key columns, usage map, root page, flags (52 bytes)
//      per logical index: number, physical index, relation fields, kind (28 bytes); names
//      per long column: its number and the usage maps of its long-value pages; 0xFFFF
// A definition may continue on further pages (the page named at offset 4, from byte 8 on).
//
// Everything read is checked before it is used: the chain of definition pages, the counts of
// columns and indexes against the bytes that hold them, each column's number, places and name
// (1 to 64 characters, no control characters, no two alike in letter case).

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "jet/format/page_channel.h"

namespace kolmar::jet::format {

// Column types (JetType), column flags and index flags are those of jet/format/jet_format.h.

inline constexpr std::uint16_t kGeneralSortOrder = 0x0409;

struct ColumnDefinition {
    std::string name;  // UTF-8
    JetType type = JetType::Text;
    // Bytes of the definition's length field: 2 per character for Text, the byte count for
    // Binary, 0 for Memo and OLE; the fixed types have their size.
    std::uint16_t length = 0;
    bool unicodeCompression = false;  // Text and Memo
    std::uint8_t extraFlags = 0;      // kHiddenSystemColumn, kSecurityIdentifier
    // Of a text column: the order its index keys sort in, a language (0x0409 General) and the
    // version of its order (system tables give every column the language).
    std::uint16_t sortOrder = 0;
    std::uint8_t sortOrderVersion = 0;

    // Where its values lie in a row. `fixed`: in the row's fixed area, at `fixedOffset`; a Text
    // column of fixed width (char(n) of Jet's DDL) lies there too, `length` bytes of UTF-16
    // padded with blanks, never compressed. Else the `variableIndex`-th variable-length value
    // (for a fixed column, the definition holds there the number of variable-length columns
    // before it). `number` is the column's bit of the row's null mask. A creator sets `fixed` for
    // a char(n) column only; laidOut() places every column as Jet does.
    int number = 0;
    bool fixed = false;
    int fixedOffset = 0;
    int variableIndex = 0;
};

struct IndexDefinition {
    std::string name;  // UTF-8
    std::vector<int> columns;  // column numbers, ascending order
    std::uint8_t flags = kWrittenByJet4;
    bool primaryKey = false;
    std::uint8_t cascade = 0;  // the two cascade bytes of the logical index (4 on system tables)
    bool sharedPrefix = false;  // its pages stored with the prefix their entries share, as Access stores them
};

// The primary key of a new table on column `column`: unique and required, with the name
// Access gives a primary key it makes (the Jet Database Engine Programmer's Guide, chapter 3,
// "Adding a Primary Key Index with SQL DDL").
IndexDefinition primaryKeyIndex(int column);

struct TableDefinition {
    std::string name;  // UTF-8
    bool system = false;
    std::vector<ColumnDefinition> columns;  // in column-number order
    // The physical indexes, in the order of their entries. A file's physical index that several
    // logical indexes share takes the name of the first the definition lists, and is the
    // primary key when one of them is; a new file has one logical index per physical index.
    std::vector<IndexDefinition> indexes;
    // The order in which the definition lists the columns and the logical indexes (by the
    // number of their physical index; system tables list them by name); empty means in number
    // order.
    std::vector<int> columnListing;
    std::vector<int> indexListing;
};

bool isFixedLength(JetType type);
bool isLongValue(JetType type);  // Memo and OLE, stored through a long-value reference
std::uint16_t fixedSize(JetType type);

// The table with its columns numbered and placed in a row as Jet places them: fixed-length
// values (and fixed-width texts) in number order in the fixed area, a Boolean in the null mask
// alone, the others variable-length values in number order.
TableDefinition laidOut(TableDefinition table);
// Of a laid-out table: the bytes of a row's fixed area, and its variable-length columns.
std::uint16_t fixedAreaSize(const TableDefinition& table);
std::uint16_t variableColumnCount(const TableDefinition& table);

// What a table stores besides its definition.
struct TableStorage {
    std::uint32_t rowCount = 0;
    // Row pointers of the usage map rows of its pages and of its pages with room.
    std::uint32_t usedPages = 0;
    std::uint32_t freePages = 0;
    struct Index {
        std::uint32_t usedPages = 0;
        std::uint32_t root = 0;
        std::uint32_t distinctKeys = 0;
    };
    std::vector<Index> indexes;  // parallel to TableDefinition::indexes
    struct LongColumn {
        int column = 0;
        std::uint32_t usedPages = 0;
        std::uint32_t freePages = 0;
    };
    std::vector<LongColumn> longColumns;  // in the order the definition lists them
};

// A table of a file: its definition, what it stores, its definition pages and data pages.
struct FileTable : TableDefinition {
    std::uint32_t definitionPage = 0;
    std::vector<std::uint32_t> definitionPages;  // the chain, from `definitionPage` on
    std::vector<std::uint32_t> dataPages;        // ascending, as its usage map lists them
    TableStorage storage;
    // The index part is read only when sound; rows are read without it.
    bool indexesRead = false;

    // The row pointers of the usage maps the table names: of its pages and its pages with
    // room, then (when the index part is read) of each index and the two of each long column.
    std::vector<std::uint32_t> usageMapRows() const;
};

bool hasVariableColumns(const TableDefinition& table);
// Whether the values of two columns of one type lie in the same place of a row (the offset of
// a Boolean, which lies in the null mask alone, not counting).
bool liesAlike(const ColumnDefinition& a, const ColumnDefinition& b);

// The table `name` whose definition starts on page `definitionPage`, its columns in the order
// of their numbers. `buffer` and `mapPage` are the caller's.
FileTable readTableDefinition(PageReader& pages, const std::string& name, std::uint32_t definitionPage,
                              PageBuffer& buffer, PageBuffer& mapPage);

// Writes the definition of a laid-out table onto `page`; raises kolmar::Error when it does
// not fit on one page.
void writeTableDefinition(Page& page, const TableDefinition& table, const TableStorage& storage);

// A stored cell: NULL, an integer (Boolean, Byte, Integer, Long), a double (Double, DateTime),
// a text (Text, Memo) or raw bytes (Binary, OLE).
using Cell = std::variant<std::monostate, std::int64_t, double, std::u16string, Bytes>;

}  // namespace kolmar::jet::format
