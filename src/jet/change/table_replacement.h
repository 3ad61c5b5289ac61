// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Changes an existing Jet 4 file: replaces one user table (found by its name, letter case not
// counting) with a new table and its rows, or adds it when the file has none of that name.
// Nothing else of the file changes: the change is made on a copy of the file's pages, and only
// the pages of the table, of the catalog MSysObjects and the permissions MSysACEs (rows,
// indexes, definitions) and of the map of free pages are written.
//
// A table that is replaced keeps its definition page, and with it its object id, catalog row
// and permission rows, as when Jet takes the freed page for the new table: the catalog row gets
// the new name's letter case and the time of the change. Its other pages (data, index, usage
// maps, long values, further definition pages) are freed and reused first. A table that is
// added gets a catalog row under "Tables", the owner and the permissions of the file's first
// user table, and entries in the catalog's two indexes and the permissions' index.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "jet/format/page_channel.h"
#include "jet/format/table_definition.h"

namespace kolmar::jet::change {

struct ChangedFile {
    std::uint32_t pageCount = 0;              // of the new file (never fewer than the old one's)
    std::vector<std::uint32_t> changedPages;  // pages that may differ from the old file (ascending)
    std::vector<format::Page> pages;                  // their contents, in the same order
    std::vector<std::uint32_t> freedPages;    // pages of the old table that became free
    bool replaced = false;                    // the file had a table of that name
    std::uint32_t largestTableRows = 0;       // the most rows a table of the old file has

    // The whole new file, from the old one's bytes.
    format::Bytes applyTo(std::span<const std::uint8_t> before) const;
};

// Raises kolmar::Error naming `displayName` when the file is not one the changer handles (not
// Jet 4, encrypted, protected by a database password, a catalog of another layout, a full
// index page compressed with a shared prefix, a usage map that cannot be given room for a
// new page, another object of the table's name that is not a table, a table of the name in a
// relationship, a file that would grow past Jet 4's 2 GiB) or is damaged.
ChangedFile replaceTable(std::span<const std::uint8_t> image, const std::string& displayName, const format::TableDefinition& table,
                         const std::vector<std::vector<format::Cell>>& rows, double timestamp);

}  // namespace kolmar::jet::change
