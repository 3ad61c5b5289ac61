// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/change/size_limit.h"

#include <algorithm>

namespace kolmar::jet::change {

namespace {

std::uint64_t ceilDivide(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// The most bytes a value of the column takes in an index key: its flag byte, then for a text
// up to three bytes per character and the end marks, for another type its stored bytes.
std::uint64_t mostKeyBytes(const format::ColumnDefinition& column) {
    if (column.type == format::JetType::Text) return 1 + 3 * std::uint64_t{column.length / 2u} + 4;
    return 1 + std::max<std::uint64_t>(column.length, format::fixedSize(column.type));
}

}  // namespace

std::uint64_t mostPagesOfRows(const format::TableDefinition& table, std::uint64_t rows) {
    if (rows == 0) return 0;
    // A row: its column count, the fixed area, each variable value whole with its offset, the
    // variable count and end, the null mask, and its entry in the page's row table.
    const format::TableDefinition placed = format::laidOut(table);
    std::uint64_t rowBytes = 2 + format::fixedAreaSize(placed) + 2 * (std::uint64_t{format::variableColumnCount(placed)} + 2) +
                             (table.columns.size() + 7) / 8 + 2;
    for (const format::ColumnDefinition& column : placed.columns)
        if (!column.fixed) rowBytes += format::isLongValue(column.type) ? 12 : column.length;
    const std::uint64_t rowsPerPage = std::max<std::uint64_t>(1, (format::kPageSize - format::kLayout.dataPageHeaderSize) / rowBytes);
    std::uint64_t pages = ceilDivide(rows, rowsPerPage);
    // An index: its leaves, each at least half full once split, and as many pages again for
    // the nodes above them, whose entries are no shorter than the leaves'.
    for (const format::IndexDefinition& index : table.indexes) {
        std::uint64_t entryBytes = format::kIndexRowPageSize + 1;
        for (int number : index.columns) entryBytes += mostKeyBytes(table.columns.at(static_cast<std::size_t>(number)));
        const std::uint64_t perLeaf = std::max<std::uint64_t>(1, (format::kPageSize - format::kIndexEntriesStart) / 2 / entryBytes);
        pages += 2 * ceilDivide(rows, perLeaf) + 1;
    }
    // Usage map pages for the new pages: one bitmap page maps 32 736 pages.
    return pages + ceilDivide(pages, (format::kPageSize - 4) * 8) + 1;
}

std::uint32_t largestTableRows(format::PageReader& pages, const std::vector<format::CatalogEntry>& entries) {
    std::uint32_t most = 0;
    format::PageBuffer page;
    for (const format::CatalogEntry& entry : entries) {
        const std::uint32_t definition = entry.definitionPage();
        if (!entry.isTable() || definition == 0 || definition >= pages.pageCount()) continue;
        pages.readPage(definition, page, "the definition of table " + entry.name);
        if (page[0] != format::kTableDefinitionPage) continue;
        most = std::max(most, format::get32(page.data() + format::kLayout.tableRowCountOffset));
    }
    return most;
}

std::string pastSizeLimit(std::uint64_t bytesBefore, std::uint64_t pages, const std::string& what) {
    const std::uint64_t bytes = pages * format::kPageSize;
    if (bytes <= kJet4SizeLimit) return {};
    return "with " + what + " it could grow from " + std::to_string(bytesBefore) + " to " + std::to_string(bytes) +
           " bytes, past the 2 GiB (" + std::to_string(kJet4SizeLimit) +
           " bytes) that a Jet 4 file may hold, after which no program could add to it; compact it in Access "
           "(Compact and Repair Database), or keep the file unchanged with kolmar-cli --keep-database";
}

}  // namespace kolmar::jet::change
