// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tables of the database file served to the working store in place: a virtual-table module
// of SQLite over rows held in memory (HeldRows), so that a table that statements only read
// is not copied into the store. Such a table cannot be changed; the engine turns it into an
// ordinary table of the store before a command names it.
//
// Each held table gives its rows in stored order with the row number (from 1) as row id,
// and finds rows directly by row id and by the value of an integer column (the joins on
// IDs); any other condition is tested by SQLite on every row.

#include <map>
#include <memory>
#include <string>

struct sqlite3;

namespace kolmar::jet::detail {

class HeldRows;

class HeldTables {
public:
    // The name of the module in CREATE VIRTUAL TABLE.
    static constexpr const char* kModule = "kolmar_held";
    // The statement that makes the held rows of the table of this name (UTF-8) a table of a
    // connection the module is registered on.
    static std::string createStatement(const std::string& name);

    // Registers the module on a connection (an SQLite result code); the registry must
    // outlive the connection.
    int registerModule(sqlite3* db);

    // Makes rows available to the CREATE VIRTUAL TABLE of their table's name, which follows.
    void put(std::shared_ptr<const HeldRows> rows);
    // The rows of a held table, or null (any letter case of the name).
    std::shared_ptr<const HeldRows> find(const std::string& name) const;
    // Called when SQLite drops the table.
    void erase(const std::string& name, const HeldRows* rows);

private:
    std::map<std::string, std::shared_ptr<const HeldRows>> tables_;  // by lower-case name
};

}  // namespace kolmar::jet::detail
