// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/working_store.h"

#include "jet/store/ordered_fetch.h"
#include "platform/error.h"

namespace kolmar::jet::detail {

WorkingStore::WorkingStore(int languageId)
    : collator_(std::make_unique<platform::TextCollator>(platform::icuLocaleForLanguageId(languageId))),
      connection_(openStoreConnection(*collator_, held_)),
      db_(connection_.get()) {}

WorkingStore::~WorkingStore() {
    clearStatements();
    connection_.reset();
}

void WorkingStore::clearStatements() {
    for (auto& entry : statements_) sqlite3_finalize(entry.second);
    statements_.clear();
}

[[noreturn]] void WorkingStore::fail(std::string_view shownSql) const { statementFailed(db_, shownSql); }

sqlite3_stmt* WorkingStore::tryPrepare(sqlite3* connection, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

sqlite3_stmt* WorkingStore::prepare(const std::string& sql, std::string_view shownSql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(shownSql);
    }
    if (!statement) throw Error("The statement \"" + oneLine(shownSql, 200) + "\" is empty.");
    return statement;
}

void WorkingStore::run(const std::string& sql, std::string_view shownSql) const {
    StatementGuard guard{prepare(sql, shownSql)};
    int rc;
    while ((rc = sqlite3_step(guard.statement)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) fail(shownSql);
}

void WorkingStore::exec(const char* sql) const {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
}

void WorkingStore::rollback() const { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

sqlite3_stmt* WorkingStore::cached(const std::string& key, const std::string& sql) {
    auto found = statements_.find(key);
    if (found != statements_.end()) return found->second;
    sqlite3_stmt* statement = prepare(sql, sql);
    statements_.emplace(key, statement);
    return statement;
}

bool WorkingStore::tableExists(const std::string& utf8Name) const {
    StatementGuard guard{
        prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", "table lookup")};
    sqlite3_bind_text(guard.statement, 1, utf8Name.data(), static_cast<int>(utf8Name.size()), SQLITE_STATIC);
    return sqlite3_step(guard.statement) == SQLITE_ROW;
}

int WorkingStore::tableColumnCount(const std::string& utf8Name) const {
    StatementGuard guard{prepare("SELECT count(*) FROM pragma_table_info(?1)", "table lookup")};
    sqlite3_bind_text(guard.statement, 1, utf8Name.data(), static_cast<int>(utf8Name.size()), SQLITE_STATIC);
    return sqlite3_step(guard.statement) == SQLITE_ROW ? sqlite3_column_int(guard.statement, 0) : 0;
}

int WorkingStore::fixedWidthOf(std::string_view table, std::string_view column) const {
    auto found = fixedWidth_.find(lowerCase(table));
    if (found == fixedWidth_.end()) return 0;
    auto width = found->second.find(lowerCase(column));
    return width == found->second.end() ? 0 : width->second;
}

void WorkingStore::setFixedWidths(const std::string& table, const std::vector<FixedWidthColumn>& columns) {
    forgetFixedWidths(table);
    for (const FixedWidthColumn& column : columns) fixedWidth_[lowerCase(table)][lowerCase(column.column)] = column.width;
}

void WorkingStore::forgetFixedWidths(const std::string& table) { fixedWidth_.erase(lowerCase(table)); }

}  // namespace kolmar::jet::detail
