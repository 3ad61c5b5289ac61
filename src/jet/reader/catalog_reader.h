#pragma once
// The catalog MSysObjects, whose definition is always on page 2: one row per object of the
// database; a table's row gives its name and, in its id, its definition page.

#include <cstdint>
#include <string>
#include <vector>

#include "jet/reader/file_table.h"
#include "jet/reader/page_reader.h"

namespace kolmar::jet::reader {

struct CatalogTable {
    std::string name;  // UTF-8
    std::uint32_t definitionPage = 0;
};

// The catalog table itself.
FileTable readCatalogDefinition(PageReader& pages);

// The user tables the catalog lists: tables (kind 1) that are neither system nor hidden
// tables, in stored order.
std::vector<CatalogTable> userTables(PageReader& pages, const FileTable& catalog);

}  // namespace kolmar::jet::reader
