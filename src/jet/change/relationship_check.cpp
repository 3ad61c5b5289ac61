// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/change/relationship_check.h"

#include <algorithm>
#include <optional>

#include "jet/format/table_definition.h"
#include "jet/format/table_rows.h"
#include "platform/ascii_text.h"

namespace kolmar::jet::change {

namespace {

struct Relationship {
    std::string name;
    std::string from;  // the referring table
    std::string to;    // the table referred to
};

std::optional<std::size_t> columnNamed(const format::FileTable& table, const char* name) {
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (platform::equalsIgnoringCase(table.columns[i].name, name)) return i;
    return std::nullopt;
}

std::string textOf(const std::vector<Value>& row, std::optional<std::size_t> column) {
    if (!column || *column >= row.size()) return {};
    const auto* text = std::get_if<std::string>(&row[*column]);
    return text ? *text : std::string();
}

}  // namespace

std::string relationshipsOfTable(format::PageReader& pages, const std::vector<format::CatalogEntry>& entries,
                                 const std::string& table) {
    const auto found = std::find_if(entries.begin(), entries.end(), [](const format::CatalogEntry& entry) {
        return entry.isTable() && entry.name == "MSysRelationships";
    });
    if (found == entries.end()) return {};
    format::PageBuffer buffer, mapPage;
    const format::FileTable relationships =
        format::readTableDefinition(pages, found->name, found->definitionPage(), buffer, mapPage);
    const auto name = columnNamed(relationships, "szRelationship");
    const auto from = columnNamed(relationships, "szObject");
    const auto to = columnNamed(relationships, "szReferencedObject");

    // One row per pair of columns: each relationship once, in stored order.
    std::vector<Relationship> naming;
    format::readTableRows(pages, relationships, 0, relationships.dataPages.size(), [&](std::vector<Value>& row) {
        Relationship relationship{textOf(row, name), textOf(row, from), textOf(row, to)};
        if (!platform::equalsIgnoringCase(relationship.from, table) && !platform::equalsIgnoringCase(relationship.to, table))
            return;
        if (std::none_of(naming.begin(), naming.end(), [&](const Relationship& seen) { return seen.name == relationship.name; }))
            naming.push_back(std::move(relationship));
    });
    if (naming.empty()) return {};

    std::string listed;
    for (std::size_t i = 0; i < naming.size(); ++i) {
        if (i > 0) listed += i + 1 == naming.size() ? " and " : ", ";
        listed += naming[i].name + " (" + naming[i].from + " refers to " + naming[i].to + ")";
    }
    const std::string shown = platform::equalsIgnoringCase(naming.front().from, table) ? naming.front().from : naming.front().to;
    const std::string plural = naming.size() > 1 ? "s" : "";
    return "its table " + shown + " is in the relationship" + plural + " " + listed +
           ", and a table in a relationship is not replaced; remove the relationship" + plural +
           " in Access (Database Tools, Relationships), or keep the file unchanged with kolmar-cli --keep-database";
}

}  // namespace kolmar::jet::change
