// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The presence test and append of one text column, for the airway pass's one lookup per group
// (Database::containsValue, appendValue, appendNewValue). A column that is its table's only
// column and primary key, compared by the database's collation, without checks or references
// that an insert could trip, is served from memory: its values are held by their keys (KeySet),
// and appended values reach the store in one go when a statement names the table or a command
// runs. An append can then fail only by repeating a value, which the values held show at once.
// Any other column is served by statements.

#include <sqlite3.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/store/file_tables.h"
#include "jet/store/key_set.h"
#include "jet/store/working_store.h"

namespace kolmar::jet::detail {

class KeyColumns {
public:
    KeyColumns(WorkingStore& store, FileTables& fileTables) : store_(store), fileTables_(fileTables) {}

    // The names as the caller writes them (ANSI); a value longer than a char(n) column is absent.
    bool contains(std::string_view ansiTable, std::string_view ansiColumn, std::string_view ansiValue);
    // Appends the value unless an equal one is present, and tells whether it did; raises
    // kolmar::Error when the value is too long or the table refuses it for another reason.
    bool appendNew(std::string_view ansiTable, std::string_view ansiColumn, std::string_view ansiValue);
    // The value as the column stores it: padded with blanks to the width of a char(n) column.
    std::string storedValue(std::string_view ansiTable, std::string_view ansiColumn,
                            std::string_view ansiValue) const;

    // The values of the table's (lower-case name) column served from memory, or null; with
    // `onlyColumn`, only while the column is still the table's only one.
    const std::vector<std::string>* servedValues(const std::string& table, bool onlyColumn = false) const;

    // Before a statement that names these tables (UTF-8, any letter case).
    void storePendingOf(const std::vector<std::string>& names);
    // Before a command, which may change any table.
    void storeAllPending();

    // Forgets every column (their statements go with the store's cached ones).
    void clear();

private:
    struct KeyColumn {
        std::string table;  // UTF-8
        int width = 0;
        std::unique_ptr<KeySet> values;    // a column served from memory
        std::size_t stored = 0;            // how many of its values are in the store
        sqlite3_stmt* contains = nullptr;  // a column served by statements
        sqlite3_stmt* append = nullptr;
    };

    KeyColumn& keyColumn(std::string_view ansiTable, std::string_view ansiColumn);

    KeyColumn& findKeyColumn(std::string_view ansiTable, std::string_view ansiColumn);

    // Whether a key column may be served from memory (KeyColumn).
    bool servedFromMemory(const std::string& table, const std::string& column) const;

    // Puts the appended values of a key column served from memory into the store.
    static bool hasPending(const KeyColumn& entry);
    void storePending(KeyColumn& entry);

    static std::string padded(std::string_view ansiValue, int width);

    WorkingStore& store_;
    FileTables& fileTables_;
    std::map<std::string, KeyColumn> columns_;  // by lower-case "table\ncolumn"
    // The key column used last, by the names as its caller wrote them (ANSI).
    KeyColumn* last_ = nullptr;
    std::string lastTable_, lastColumn_;
};

}  // namespace kolmar::jet::detail
