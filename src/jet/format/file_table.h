// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A table of a Jet file as the reader knows it: its name, definition page, columns and data
// pages.

#include <cstdint>
#include <string>
#include <vector>

#include "jet/format/jet_format.h"

namespace kolmar::jet::format {

struct FileColumn {
    std::string name;  // UTF-8
    format::JetType type = format::JetType::Text;
    int number = 0;  // bit of the row's null mask
    int variableIndex = 0;
    int fixedOffset = 0;
    int size = 0;  // bytes as stored
    bool fixed = false;
    // Of a text column: the order its index keys sort in, a language (0x0409 General) and the
    // version of its order.
    std::uint16_t sortOrder = 0;
    std::uint8_t sortOrderVersion = 0;
};

// A physical index: its key columns (by number), the row pointer of its usage map, its root
// page and flags.
struct FileIndex {
    std::vector<int> columns;
    std::uint32_t usedPages = 0;
    std::uint32_t root = 0;
    std::uint8_t flags = 0;
};

struct FileLogicalIndex {
    std::string name;  // UTF-8
    std::size_t realIndex = 0;
    bool primaryKey = false;
};

// A long column's maps of its long-value pages.
struct FileLongColumn {
    int column = 0;
    std::uint32_t usedPages = 0;
    std::uint32_t freePages = 0;
};

struct FileTable {
    std::string name;  // UTF-8, as the catalog spells it
    std::uint32_t definitionPage = 0;
    std::vector<FileColumn> columns;  // by column number
    std::vector<std::uint32_t> dataPages;  // ascending
    bool hasVariableColumns = false;

    // What a change of the file needs besides: the definition's pages, the row count, the
    // row pointers of the table's two usage maps, its indexes and long columns. The index
    // part is read only when sound (`indexesRead`); rows are read without it.
    std::vector<std::uint32_t> definitionPages;
    std::uint32_t rowCount = 0;
    std::uint32_t usedPagesPointer = 0;
    std::uint32_t freePagesPointer = 0;
    bool indexesRead = false;
    std::vector<FileIndex> indexes;
    std::vector<FileLogicalIndex> logicalIndexes;
    std::vector<FileLongColumn> longColumns;
};

}  // namespace kolmar::jet::format
