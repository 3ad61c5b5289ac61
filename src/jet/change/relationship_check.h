// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The relationships of a Jet file (the rows of MSysRelationships, one per pair of columns: the
// relationship's name, the referring table and column, the table and column referred to) that
// name a table. Jet refuses to drop a table that is in a relationship: the relationship would
// name columns the table no longer has, and the other table's foreign-key index an index it
// no longer has. A table in one is not replaced.

#include <string>
#include <vector>

#include "jet/format/catalog.h"
#include "jet/format/page_channel.h"

namespace kolmar::jet::change {

// Why the table named `table` (letter case not counting) cannot be replaced or added: the
// relationships that name it on either side, named with their tables and the way out; empty
// when none does (or the file has no MSysRelationships).
std::string relationshipsOfTable(format::PageReader& pages, const std::vector<format::CatalogEntry>& entries,
                                 const std::string& table);

}  // namespace kolmar::jet::change
