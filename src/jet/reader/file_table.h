#pragma once
// A table of a Jet file as the reader knows it: its name, definition page, columns and data
// pages.

#include <cstdint>
#include <string>
#include <vector>

#include "jet/format/jet_format.h"

namespace kolmar::jet::reader {

struct FileColumn {
    std::string name;  // UTF-8
    format::JetType type = format::JetType::Text;
    int number = 0;  // bit of the row's null mask
    int variableIndex = 0;
    int fixedOffset = 0;
    int size = 0;  // bytes as stored
    bool fixed = false;
};

struct FileTable {
    std::string name;  // UTF-8, as the catalog spells it
    std::uint32_t definitionPage = 0;
    std::vector<FileColumn> columns;  // by column number
    std::vector<std::uint32_t> dataPages;  // ascending
    bool hasVariableColumns = false;
};

}  // namespace kolmar::jet::reader
