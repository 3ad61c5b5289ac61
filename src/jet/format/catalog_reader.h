// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalog MSysObjects, whose definition is always on page 2: one row per object of the
// database; a table's row gives its name and, in its id, its definition page.

#include <cstdint>
#include <string>
#include <vector>

#include "jet/format/table_definition.h"
#include "jet/format/page_reader.h"

namespace kolmar::jet::format {

struct CatalogTable {
    std::string name;  // UTF-8
    std::uint32_t definitionPage = 0;
};

// A row of the catalog: where it lies (row pointer), the object's id, parent, name, kind and
// flags. A table's id holds its definition page in its low three bytes.
struct CatalogEntry {
    std::uint32_t pointer = 0;
    std::int64_t id = 0;
    std::int64_t parentId = 0;
    std::string name;  // UTF-8
    std::int64_t type = 0;
    std::uint32_t flags = 0;

    bool isTable() const;
    bool isSystemOrHidden() const;
    std::uint32_t definitionPage() const;
};

// The catalog table itself.
FileTable readCatalogDefinition(PageReader& pages);

// Every row of the catalog that names an object, in stored order.
std::vector<CatalogEntry> catalogEntries(PageReader& pages, const FileTable& catalog);

// The user tables the catalog lists: tables (kind 1) that are neither system nor hidden
// tables, in stored order.
std::vector<CatalogTable> userTables(PageReader& pages, const FileTable& catalog);

}  // namespace kolmar::jet::format
