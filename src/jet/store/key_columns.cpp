// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/key_columns.h"

#include "jet/store/sql_text.h"
#include "platform/code_page.h"
#include "platform/error.h"

namespace kolmar::jet::detail {

bool KeyColumns::contains(std::string_view ansiTable, std::string_view ansiColumn, std::string_view ansiValue) {
    KeyColumn& key = keyColumn(ansiTable, ansiColumn);
    if (key.width > 0 && ansiValue.size() > static_cast<std::size_t>(key.width)) return false;  // cannot be stored
    const std::string value = platform::ansiToUtf8(padded(ansiValue, key.width));
    if (key.values) return key.values->contains(value);
    sqlite3_stmt* statement = key.contains;
    sqlite3_bind_text(statement, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite3_reset(statement);
        store_.fail("look up a value of table " + std::string(ansiTable));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_ROW;
}

bool KeyColumns::appendNew(std::string_view ansiTable, std::string_view ansiColumn, std::string_view ansiValue) {
    KeyColumn& key = keyColumn(ansiTable, ansiColumn);
    if (key.width > 0 && ansiValue.size() > static_cast<std::size_t>(key.width))
        throw Error("Cannot append '" + std::string(ansiValue) + "' to table " + std::string(ansiTable) + ": column " +
                    std::string(ansiColumn) + " holds at most " + std::to_string(key.width) + " characters.");
    const std::string value = platform::ansiToUtf8(padded(ansiValue, key.width));
    if (key.values) return key.values->insert(value);
    sqlite3_stmt* statement = key.append;
    sqlite3_bind_text(statement, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_CONSTRAINT) {
        // The key taken already, or another rule of the table (a CHECK, a NOT NULL column).
        const int reason = sqlite3_extended_errcode(store_.db());
        const std::string refusal = platform::utf8ToAnsi(sqlite3_errmsg(store_.db()));
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (reason == SQLITE_CONSTRAINT_PRIMARYKEY || reason == SQLITE_CONSTRAINT_UNIQUE) return false;
        throw Error("Cannot append '" + std::string(ansiValue) + "' to table " + std::string(ansiTable) + ": " +
                    refusal + ".");
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(statement);
        store_.fail("append a value to table " + std::string(ansiTable));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return true;
}

std::string KeyColumns::storedValue(std::string_view ansiTable, std::string_view ansiColumn,
                                    std::string_view ansiValue) const {
    if (last_ && ansiTable == lastTable_ && ansiColumn == lastColumn_) return padded(ansiValue, last_->width);
    return padded(ansiValue, store_.fixedWidthOf(platform::ansiToUtf8(ansiTable), platform::ansiToUtf8(ansiColumn)));
}

KeyColumns::KeyColumn& KeyColumns::keyColumn(std::string_view ansiTable, std::string_view ansiColumn) {
    if (last_ && ansiTable == lastTable_ && ansiColumn == lastColumn_) return *last_;
    KeyColumn& entry = findKeyColumn(ansiTable, ansiColumn);
    last_ = &entry;
    lastTable_ = ansiTable;
    lastColumn_ = ansiColumn;
    return entry;
}

KeyColumns::KeyColumn& KeyColumns::findKeyColumn(std::string_view ansiTable, std::string_view ansiColumn) {
    const std::string table = platform::ansiToUtf8(ansiTable);
    const std::string column = platform::ansiToUtf8(ansiColumn);
    const std::string key = lowerCase(table) + "\n" + lowerCase(column);
    auto found = columns_.find(key);
    if (found != columns_.end()) return found->second;
    fileTables_.loadNamed({table}, true);
    KeyColumn entry;
    entry.table = table;
    entry.width = store_.fixedWidthOf(table, column);
    entry.append =
        store_.cached("append\n" + key, "INSERT INTO " + quoteName(table) + " (" + quoteName(column) + ") VALUES (?1)");
    if (servedFromMemory(table, column)) {
        entry.values = std::make_unique<KeySet>(store_.collator());
        StatementGuard guard{store_.prepare("SELECT " + quoteName(column) + " FROM " + quoteName(table),
                                            "read the values of table " + platform::utf8ToAnsi(table))};
        while (sqlite3_step(guard.statement) == SQLITE_ROW) {
            if (sqlite3_column_type(guard.statement, 0) != SQLITE_TEXT) continue;  // equal to no text
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(guard.statement, 0));
            entry.values->insert(
                std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(guard.statement, 0))));
        }
        entry.stored = entry.values->values().size();
    } else {
        entry.contains = store_.cached(
            "contains\n" + key, "SELECT 1 FROM " + quoteName(table) + " WHERE " + quoteName(column) + " = ?1 LIMIT 1");
    }
    return columns_.emplace(key, std::move(entry)).first->second;
}

bool KeyColumns::servedFromMemory(const std::string& table, const std::string& column) const {
    const char* collation = nullptr;
    int primaryKey = 0;
    if (sqlite3_table_column_metadata(store_.db(), nullptr, table.c_str(), column.c_str(), nullptr, &collation, nullptr,
                                      &primaryKey, nullptr) != SQLITE_OK ||
        !primaryKey || !collation || lowerCase(collation) != "jet" || store_.tableColumnCount(table) != 1)
        return false;
    StatementGuard definition{
        store_.prepare("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", "table lookup")};
    sqlite3_bind_text(definition.statement, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    if (sqlite3_step(definition.statement) != SQLITE_ROW) return false;
    const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(definition.statement, 0));
    // (Triggers cannot exist: their bodies need several statements, and the engine runs
    // one statement at a time.)
    for (const Token& token : tokenize(sql ? sql : ""))
        if (token.is("check") || token.is("references")) return false;
    return true;
}

bool KeyColumns::hasPending(const KeyColumn& entry) {
    return entry.values && entry.stored < entry.values->values().size();
}

void KeyColumns::storePending(KeyColumn& entry) {
    if (!hasPending(entry)) return;
    const std::string shown = "append values to table " + platform::utf8ToAnsi(entry.table);
    const std::vector<std::string>& values = entry.values->values();
    store_.exec("BEGIN");
    for (std::size_t i = entry.stored; i < values.size(); ++i) {
        const std::string& value = values[i];
        sqlite3_bind_text(entry.append, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(entry.append);
        sqlite3_reset(entry.append);
        if (rc != SQLITE_DONE) {
            const std::string message = sqlite3_errmsg(store_.db());
            store_.rollback();
            throw Error("Cannot run statement \"" + shown + "\": " + platform::utf8ToAnsi(message) + ".");
        }
    }
    sqlite3_clear_bindings(entry.append);
    store_.exec("COMMIT");
    entry.stored = values.size();
}

void KeyColumns::storePendingOf(const std::vector<std::string>& names) {
    for (auto& [key, entry] : columns_) {
        if (!hasPending(entry)) continue;
        const std::string table = lowerCase(entry.table);
        for (const std::string& name : names)
            if (lowerCase(name) == table) {
                storePending(entry);
                break;
            }
    }
}

void KeyColumns::storeAllPending() {
    for (auto& [key, entry] : columns_) storePending(entry);
}

const std::vector<std::string>* KeyColumns::servedValues(const std::string& table, bool onlyColumn) const {
    const std::vector<std::string>* served = nullptr;
    for (const auto& [key, entry] : columns_)
        if (entry.values && lowerCase(entry.table) == table && (!onlyColumn || store_.tableColumnCount(entry.table) == 1))
            served = &entry.values->values();
    return served;
}

void KeyColumns::clear() {
    columns_.clear();
    last_ = nullptr;
}

std::string KeyColumns::padded(std::string_view ansiValue, int width) {
    std::string value(ansiValue);
    if (width > 0 && value.size() < static_cast<std::size_t>(width))
        value.append(static_cast<std::size_t>(width) - value.size(), ' ');
    return value;
}

}  // namespace kolmar::jet::detail
