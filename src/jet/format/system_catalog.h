// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system tables every Jet 4 database holds, as Jet creates them: the catalog MSysObjects
// (one row per object: the containers, the database object, every table), the permissions
// table MSysACEs, and the empty MSysQueries and MSysRelationships. Their definitions live on
// pages 2 to 5; the usage maps of all four share page 6.

#include <cstdint>
#include <string>
#include <vector>

#include "jet/format/table_definition.h"

namespace kolmar::jet::format {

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
