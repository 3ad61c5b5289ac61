// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalog MSysObjects, whose definition is always on page 2: one row per object of the
// database; a table's row gives its name and, in its id, its definition page. Read from a
// file, and made with the other system tables every Jet 4 database holds, as Jet creates
// them: the permissions table MSysACEs, and the empty MSysQueries and MSysRelationships. In a
// new file their definitions live on pages 2 to 5; the usage maps of all four share page 6.

#include <cstdint>
#include <string>
#include <vector>

#include "jet/format/page_channel.h"
#include "jet/format/table_definition.h"

namespace kolmar::jet::format {

// The objects every database has and the kinds of objects (the catalog's Id and Type).
inline constexpr std::int64_t kRootContainer = 0x0F000000;
inline constexpr std::int64_t kTablesContainer = 0x0F000001;
inline constexpr std::int64_t kTableObject = 1;
inline constexpr std::int64_t kContainerObject = 3;

// The columns of the catalog and of the permissions table, by number, as Jet creates them.
enum CatalogColumn : int {
    kCatalogId = 0,
    kCatalogParentId = 1,
    kCatalogName = 2,
    kCatalogType = 3,
    kCatalogDateCreate = 4,
    kCatalogDateUpdate = 5,
    kCatalogOwner = 6,
    kCatalogFlags = 7,
    kCatalogLvProp = 14,
};
enum AceColumn : int { kAceObjectId = 0, kAceSid = 1, kAceRights = 2, kAceInheritable = 3 };

// Reading the catalog of a file.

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

// The system tables of a new file.

inline constexpr std::uint32_t kCatalogPage = kCatalogDefinitionPage;
inline constexpr std::uint32_t kAcesPage = 3;
inline constexpr std::uint32_t kQueriesPage = 4;
inline constexpr std::uint32_t kRelationshipsPage = 5;
inline constexpr std::uint32_t kSystemUsageMapsPage = 6;
inline constexpr std::uint32_t kFirstFreePage = 7;

TableDefinition catalogTable();        // MSysObjects
TableDefinition acesTable();           // MSysACEs
TableDefinition queriesTable();        // MSysQueries
TableDefinition relationshipsTable();  // MSysRelationships

// A user table to be listed in the catalog.
struct ListedTable {
    std::u16string name;
    std::uint32_t definitionPage = 0;
};

// The rows of MSysObjects and MSysACEs for a database holding `tables`; `timestamp` is the
// creation and update time of every object (days since 30 December 1899).
std::vector<std::vector<Cell>> catalogRows(const std::vector<ListedTable>& tables, double timestamp);
std::vector<std::vector<Cell>> aceRows(const std::vector<ListedTable>& tables);

// The property block of the database object: the Access version the file is made for.
Bytes databaseProperties();

}  // namespace kolmar::jet::format
