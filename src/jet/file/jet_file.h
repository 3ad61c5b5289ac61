// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading of a Jet 3 or Jet 4 ".mdb" file, in layers like the writer's: the pages
// (page_channel.h), the rows of data pages (data_page.h), usage maps (usage_map.h),
// table definitions (table_definition.h), the catalog (catalog.h), rows and
// long values (table_rows.h, row_codec.h, long_value.h), all over the one
// description of the format (jet/format/jet_format.h). Every offset is checked against its
// page, so that a damaged or truncated file is reported as such and never read out of bounds.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jet/format/catalog.h"
#include "jet/format/page_channel.h"
#include "jet/format/table_definition.h"
#include "jet/format/table_rows.h"

namespace kolmar::jet::file {

class JetFile {
public:
    // Opens the file at `nativePath` and reads its catalog and the definitions of its user
    // tables; errors name it as `displayName` (the ANSI path).
    JetFile(const std::string& nativePath, const std::string& displayName);
    // Reads an unencrypted Jet 4 file held in memory (page_channel.h); `image` must outlive it.
    JetFile(std::span<const std::uint8_t> image, const std::string& displayName);

    int languageId() const { return pages_.languageId(); }
    bool isJet3() const { return pages_.isJet3(); }

    // The user tables of the catalog.
    const std::vector<format::FileTable>& tables() const { return tables_; }
    // The user table of that name, letter case not counting; nullptr when there is none.
    const format::FileTable* findTable(std::string_view name) const;

    // The catalog MSysObjects (its rows read by readRows), the objects its rows name, and the
    // table one of them names (a system table too).
    const format::FileTable& catalog() const { return catalog_; }
    std::vector<format::CatalogEntry> catalogEntries() { return format::catalogEntries(pages_, catalog_); }
    format::FileTable tableOf(const format::CatalogEntry& entry);

    // Calls `onRow` with the values of every row of `table` in stored order (table_rows.h).
    void readRows(const format::FileTable& table, const format::RowHandler& onRow) {
        readRows(table, 0, table.dataPages.size(), onRow);
    }
    // The rows of the data pages `table.dataPages[firstPage]` up to (without) `endPage`.
    void readRows(const format::FileTable& table, std::size_t firstPage, std::size_t endPage, const format::RowHandler& onRow) {
        format::readTableRows(pages_, table, firstPage, endPage, onRow);
    }

private:
    void readTables();

    format::PageReader pages_;
    format::FileTable catalog_;
    std::vector<format::FileTable> tables_;
};

}  // namespace kolmar::jet::file
