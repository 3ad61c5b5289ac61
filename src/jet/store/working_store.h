// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The working store of a connection: the in-memory SQLite connection, text compared by the
// database's collation "JET" and the tables of the file read in place registered on it; its
// statements prepared, run and cached; and what the engine knows of the store's tables beyond
// SQLite (the fixed-width text columns).

#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/store/held_table_module.h"
#include "jet/store/sql_text.h"
#include "jet/store/store_connection.h"
#include "platform/collation.h"

namespace kolmar::jet::detail {

// Finalizes a statement when it goes.
struct StatementGuard {
    sqlite3_stmt* statement;
    ~StatementGuard() { sqlite3_finalize(statement); }
};

class WorkingStore {
public:
    // Texts compare by the sort order of the database's language (libmdb's `lang_id`).
    explicit WorkingStore(int languageId);
    // The cached statements are finalized before the connection closes.
    ~WorkingStore();
    WorkingStore(const WorkingStore&) = delete;
    WorkingStore& operator=(const WorkingStore&) = delete;

    sqlite3* db() const { return db_; }
    const platform::TextCollator& collator() const { return *collator_; }
    // The tables of the file read in place; registered on the connection, which they outlive.
    HeldTables& held() { return held_; }
    const HeldTables& held() const { return held_; }

    [[noreturn]] void fail(std::string_view shownSql) const;

    // A prepared statement, or nothing when SQLite cannot prepare it.
    static sqlite3_stmt* tryPrepare(sqlite3* connection, const std::string& sql);

    sqlite3_stmt* prepare(const std::string& sql, std::string_view shownSql) const;

    void run(const std::string& sql, std::string_view shownSql) const;

    void exec(const char* sql) const;
    // Undoes the transaction going on, after a failure that is reported already.
    void rollback() const;

    // A statement prepared once under `key` and kept until clearStatements.
    sqlite3_stmt* cached(const std::string& key, const std::string& sql);
    void clearStatements();

    bool tableExists(const std::string& utf8Name) const;

    int tableColumnCount(const std::string& utf8Name) const;

    // The width of a fixed-width text column (char(n)), 0 for any other (any letter case).
    int fixedWidthOf(std::string_view table, std::string_view column) const;
    // The fixed-width columns of a table just created; a table replaced or dropped has none.
    void setFixedWidths(const std::string& table, const std::vector<FixedWidthColumn>& columns);
    void forgetFixedWidths(const std::string& table);

private:
    HeldTables held_;
    std::unique_ptr<platform::TextCollator> collator_;
    // Declared after what it uses, so that it closes before they go (its statements first).
    Connection connection_;
    sqlite3* db_ = nullptr;  // the connection's
    std::map<std::string, sqlite3_stmt*> statements_;
    // Fixed-width text columns: table -> column -> width (all lower case).
    std::map<std::string, std::map<std::string, int>> fixedWidth_;
};

}  // namespace kolmar::jet::detail
