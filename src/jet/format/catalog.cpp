// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/catalog.h"

#include "jet/format/table_rows.h"
#include "platform/ascii_text.h"

namespace kolmar::jet::format {

namespace {

// Catalog values.
constexpr std::int64_t kObjectTypeMask = 0x7F;
constexpr std::uint32_t kSystemOrHiddenObject = 0x80000002u;
constexpr std::uint32_t kObjectIdPageMask = 0x00FFFFFFu;
}  // namespace

FileTable readCatalogDefinition(PageReader& pages) {
    PageBuffer buffer, mapPage;
    return readTableDefinition(pages, "MSysObjects", format::kCatalogDefinitionPage, buffer, mapPage);
}

bool CatalogEntry::isTable() const { return (type & kObjectTypeMask) == kTableObject; }
bool CatalogEntry::isSystemOrHidden() const { return (flags & kSystemOrHiddenObject) != 0; }
std::uint32_t CatalogEntry::definitionPage() const { return static_cast<std::uint32_t>(id) & kObjectIdPageMask; }

std::vector<CatalogEntry> catalogEntries(PageReader& pages, const FileTable& catalog) {
    auto columnIndex = [&](const char* name) {
        for (std::size_t i = 0; i < catalog.columns.size(); ++i)
            if (platform::equalsIgnoringCase(catalog.columns[i].name, name)) return i;
        pages.damaged(std::string("its catalog has no column ") + name);
    };
    const std::size_t idColumn = columnIndex("Id");
    const std::size_t parentColumn = columnIndex("ParentId");
    const std::size_t nameColumn = columnIndex("Name");
    const std::size_t typeColumn = columnIndex("Type");
    const std::size_t flagsColumn = columnIndex("Flags");
    std::vector<CatalogEntry> entries;
    readPlacedRows(pages, catalog, [&](std::uint32_t pointer, std::vector<Value>& row) {
        const auto* id = std::get_if<std::int64_t>(&row[idColumn]);
        const auto* parent = std::get_if<std::int64_t>(&row[parentColumn]);
        const auto* name = std::get_if<std::string>(&row[nameColumn]);
        const auto* type = std::get_if<std::int64_t>(&row[typeColumn]);
        const auto* flags = std::get_if<std::int64_t>(&row[flagsColumn]);
        if (!id || !name || name->empty() || !type) return;
        entries.push_back({pointer, *id, parent ? *parent : 0, *name, *type,
                           flags ? static_cast<std::uint32_t>(*flags) : 0u});
    });
    return entries;
}

std::vector<CatalogTable> userTables(PageReader& pages, const FileTable& catalog) {
    std::vector<CatalogTable> tables;
    for (const CatalogEntry& entry : catalogEntries(pages, catalog))
        if (entry.isTable() && !entry.isSystemOrHidden()) tables.push_back({entry.name, entry.definitionPage()});
    return tables;
}

}  // namespace kolmar::jet::format
