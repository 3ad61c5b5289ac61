// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/database_impl.h"

#include "jet/store/sql_text.h"
#include "platform/code_page.h"

namespace kolmar::jet {

using detail::lowerCase;
using detail::quoteName;
using detail::StatementGuard;

// The presence test and append of a text key column (Database::containsValue, appendValue).

Database::Impl::KeyColumn& Database::Impl::keyColumn(std::string_view ansiTable, std::string_view ansiColumn) {
    if (lastKeyColumn && ansiTable == lastKeyTable && ansiColumn == lastKeyColumnName) return *lastKeyColumn;
    KeyColumn& entry = findKeyColumn(ansiTable, ansiColumn);
    lastKeyColumn = &entry;
    lastKeyTable = ansiTable;
    lastKeyColumnName = ansiColumn;
    return entry;
}

Database::Impl::KeyColumn& Database::Impl::findKeyColumn(std::string_view ansiTable, std::string_view ansiColumn) {
    const std::string table = platform::ansiToUtf8(ansiTable);
    const std::string column = platform::ansiToUtf8(ansiColumn);
    const std::string key = lowerCase(table) + "\n" + lowerCase(column);
    auto found = keyColumns.find(key);
    if (found != keyColumns.end()) return found->second;
    loadNamed({table}, true);
    KeyColumn entry;
    entry.table = table;
    entry.width = fixedWidthOf(table, column);
    entry.append =
        cached("append\n" + key, "INSERT INTO " + quoteName(table) + " (" + quoteName(column) + ") VALUES (?1)");
    if (servedFromMemory(table, column)) {
        entry.values = std::make_unique<KeySet>(*collator);
        StatementGuard guard{prepare("SELECT " + quoteName(column) + " FROM " + quoteName(table),
                                     "read the values of table " + platform::utf8ToAnsi(table))};
        while (sqlite3_step(guard.statement) == SQLITE_ROW) {
            if (sqlite3_column_type(guard.statement, 0) != SQLITE_TEXT) continue;  // equal to no text
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(guard.statement, 0));
            entry.values->insert(
                std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(guard.statement, 0))));
        }
        entry.stored = entry.values->values().size();
    } else {
        entry.contains = cached("contains\n" + key,
                                "SELECT 1 FROM " + quoteName(table) + " WHERE " + quoteName(column) + " = ?1 LIMIT 1");
    }
    return keyColumns.emplace(key, std::move(entry)).first->second;
}

bool Database::Impl::servedFromMemory(const std::string& table, const std::string& column) const {
    const char* collation = nullptr;
    int primaryKey = 0;
    if (sqlite3_table_column_metadata(db, nullptr, table.c_str(), column.c_str(), nullptr, &collation, nullptr,
                                      &primaryKey, nullptr) != SQLITE_OK ||
        !primaryKey || !collation || lowerCase(collation) != "jet" || tableColumnCount(table) != 1)
        return false;
    StatementGuard definition{
        prepare("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", "table lookup")};
    sqlite3_bind_text(definition.statement, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    if (sqlite3_step(definition.statement) != SQLITE_ROW) return false;
    const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(definition.statement, 0));
    // (Triggers cannot exist: their bodies need several statements, and the engine runs
    // one statement at a time.)
    for (const detail::Token& token : detail::tokenize(sql ? sql : ""))
        if (token.is("check") || token.is("references")) return false;
    return true;
}

bool Database::Impl::hasPending(const KeyColumn& entry) {
    return entry.values && entry.stored < entry.values->values().size();
}

void Database::Impl::storePending(KeyColumn& entry) {
    if (!hasPending(entry)) return;
    const std::string shown = "append values to table " + platform::utf8ToAnsi(entry.table);
    const std::vector<std::string>& values = entry.values->values();
    exec("BEGIN");
    for (std::size_t i = entry.stored; i < values.size(); ++i) {
        const std::string& value = values[i];
        sqlite3_bind_text(entry.append, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(entry.append);
        sqlite3_reset(entry.append);
        if (rc != SQLITE_DONE) {
            const std::string message = sqlite3_errmsg(db);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw Error("Cannot run statement \"" + shown + "\": " + platform::utf8ToAnsi(message) + ".");
        }
    }
    sqlite3_clear_bindings(entry.append);
    exec("COMMIT");
    entry.stored = values.size();
}

void Database::Impl::storePendingOf(const std::vector<std::string>& names) {
    for (auto& [key, entry] : keyColumns) {
        if (!hasPending(entry)) continue;
        const std::string table = lowerCase(entry.table);
        for (const std::string& name : names)
            if (lowerCase(name) == table) {
                storePending(entry);
                break;
            }
    }
}

void Database::Impl::storeAllPending() {
    for (auto& [key, entry] : keyColumns) storePending(entry);
}

std::string Database::Impl::padded(std::string_view ansiValue, int width) {
    std::string value(ansiValue);
    if (width > 0 && value.size() < static_cast<std::size_t>(width))
        value.append(static_cast<std::size_t>(width) - value.size(), ' ');
    return value;
}

}  // namespace kolmar::jet
