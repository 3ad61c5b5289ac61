// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/database_impl.h"

namespace kolmar::jet {

using detail::lowerCase;
using detail::quoteName;
using detail::StatementGuard;

// The working store of a connection: statements prepared, run and cached, and what the engine
// knows of the store's tables.

void Database::Impl::openStore(int languageId) {
    collator = std::make_unique<platform::TextCollator>(platform::icuLocaleForLanguageId(languageId));
    connection = detail::openStoreConnection(*collator, held);
    db = connection.get();
}

void Database::Impl::clearStatements() {
    for (auto& entry : statements) sqlite3_finalize(entry.second);
    statements.clear();
    keyColumns.clear();
    lastKeyColumn = nullptr;
}

[[noreturn]] void Database::Impl::fail(std::string_view shownSql) const { detail::statementFailed(db, shownSql); }

sqlite3_stmt* Database::Impl::tryPrepare(sqlite3* connection, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

sqlite3_stmt* Database::Impl::prepare(const std::string& sql, std::string_view shownSql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(shownSql);
    }
    if (!statement) throw Error("The statement \"" + detail::oneLine(shownSql, 200) + "\" is empty.");
    return statement;
}

void Database::Impl::run(const std::string& sql, std::string_view shownSql) const {
    StatementGuard guard{prepare(sql, shownSql)};
    int rc;
    while ((rc = sqlite3_step(guard.statement)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) fail(shownSql);
}

void Database::Impl::exec(const char* sql) const {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
}

sqlite3_stmt* Database::Impl::cached(const std::string& key, const std::string& sql) {
    auto found = statements.find(key);
    if (found != statements.end()) return found->second;
    sqlite3_stmt* statement = prepare(sql, sql);
    statements.emplace(key, statement);
    return statement;
}

void Database::Impl::checkWritable() {
    if (!file || keepFile) return;
    fileLock.acquire(nativeFile, fileName, writesFile());
}

int Database::Impl::fixedWidthOf(std::string_view table, std::string_view column) const {
    auto found = fixedWidth.find(lowerCase(table));
    if (found == fixedWidth.end()) return 0;
    auto width = found->second.find(lowerCase(column));
    return width == found->second.end() ? 0 : width->second;
}

bool Database::Impl::tableExists(const std::string& utf8Name) const {
    StatementGuard guard{
        prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", "table lookup")};
    sqlite3_bind_text(guard.statement, 1, utf8Name.data(), static_cast<int>(utf8Name.size()), SQLITE_STATIC);
    return sqlite3_step(guard.statement) == SQLITE_ROW;
}

int Database::Impl::tableColumnCount(const std::string& utf8Name) const {
    StatementGuard guard{prepare("SELECT count(*) FROM pragma_table_info(?1)", "table lookup")};
    sqlite3_bind_text(guard.statement, 1, utf8Name.data(), static_cast<int>(utf8Name.size()), SQLITE_STATIC);
    return sqlite3_step(guard.statement) == SQLITE_ROW ? sqlite3_column_int(guard.statement, 0) : 0;
}

}  // namespace kolmar::jet
