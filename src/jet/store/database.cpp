// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/database.h"

#include "jet/store/database_impl.h"
#include "platform/code_page.h"
#include "platform/paths.h"

namespace kolmar::jet {

namespace {

using detail::lowerCase;
using detail::quoteName;
using detail::StatementGuard;
using platform::equalsIgnoringCase;

std::string trimmed(std::string_view text) { return std::string(platform::trimBlanks(text)); }

// Statement words that change the database.
bool changesDatabase(const std::string& word) {
    return word == "create" || word == "drop" || word == "alter" || word == "insert" || word == "update" ||
           word == "delete";
}

}  // namespace

Database::Database(std::string name) : name_(std::move(name)) {}

Database::~Database() = default;

void Database::setConnectionString(std::string text) { connectionString_ = std::move(text); }

std::string Database::dataSource() const {
    // "Key=Value" parts separated by semicolons; a value may be quoted.
    const std::string& text = connectionString_;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t equals = text.find('=', i);
        std::size_t semicolon = text.find(';', i);
        if (equals == std::string::npos || (semicolon != std::string::npos && semicolon < equals)) {
            if (semicolon == std::string::npos) break;
            i = semicolon + 1;
            continue;
        }
        const std::string key = trimmed(std::string_view(text).substr(i, equals - i));
        std::size_t j = equals + 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        std::string value;
        if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
            const char quote = text[j];
            std::size_t close = text.find(quote, j + 1);
            if (close == std::string::npos) close = text.size();
            value = text.substr(j + 1, close - j - 1);
            semicolon = text.find(';', close);
        } else {
            semicolon = text.find(';', j);
            value = trimmed(std::string_view(text).substr(j, (semicolon == std::string::npos ? text.size() : semicolon) - j));
        }
        if (equalsIgnoringCase(key, "Data Source")) return value;
        if (semicolon == std::string::npos) break;
        i = semicolon + 1;
    }
    return {};
}

void Database::open() {
    if (connected_) throw Error("Operation is not allowed when the object is open.");
    const std::optional<Login> login = loginPrompt_ ? loginPrompt_(name_) : std::optional<Login>(Login{});
    if (!login) throw Error("Login to database " + name_ + " was cancelled.");
    // An unsecured Jet database knows one account, Admin, without a password.
    if (!login->password.empty() || !(login->user.empty() || equalsIgnoringCase(login->user, "Admin")))
        throw Error("Not a valid account name or password.");
    const std::string source = dataSource();
    if (source.empty()) throw Error("The connection text of database " + name_ + " names no data source.");
    auto impl = std::make_unique<Impl>();
    // Messages name the file in the program's code page; the file itself keeps its spelling.
    impl->fileName = platform::pathText(source);
    impl->nativeFile = platform::nativePath(source);
    impl->file = std::make_unique<file::JetFile>(impl->nativeFile, impl->fileName);
    impl->keepFile = keepFileUnchanged_;
    impl->openStore(impl->file->languageId());
    languageId_ = impl->file->languageId();
    impl_ = std::move(impl);
    connected_ = true;
}

void Database::openWorkingStore() {
    if (connected_) throw Error("Operation is not allowed when the object is open.");
    auto impl = std::make_unique<Impl>();
    impl->openStore(1033);
    languageId_ = 1033;
    impl_ = std::move(impl);
    connected_ = true;
}

void Database::close() {
    impl_.reset();
    connected_ = false;
    languageId_ = 1033;
}

void Database::requireOpen() const {
    if (!connected_ || !impl_) throw Error("Database " + name_ + " is not open.");
}

void Database::putTable(const TableData& table) {
    requireOpen();
    const std::string name = platform::ansiToUtf8(table.name);
    const std::string shown = "put table " + table.name;
    std::string create = "CREATE TABLE " + quoteName(name) + " (";
    std::string insert = "INSERT INTO " + quoteName(name) + " VALUES (";
    std::vector<bool> isText;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Column& column = table.columns[i];
        if (i) {
            create += ", ";
            insert += ", ";
        }
        create += quoteName(platform::ansiToUtf8(column.name)) + " ";
        const bool text = column.type == ColumnType::Text || column.type == ColumnType::Memo;
        isText.push_back(text);
        create += text ? "TEXT COLLATE JET" : column.type == ColumnType::Double ? "REAL" : "INTEGER";
        insert += "?" + std::to_string(i + 1);
    }
    create += ")";
    insert += ")";
    if (table.columns.empty()) throw Error("Table " + table.name + " has no columns.");
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        if (table.rows[r].size() != table.columns.size())
            throw Error("Row " + std::to_string(r + 1) + " of table " + table.name + " has " +
                        std::to_string(table.rows[r].size()) + " values for " +
                        std::to_string(table.columns.size()) + " columns.");

    Impl& impl = *impl_;
    impl.storeAllPending();
    impl.clearStatements();
    impl.run("DROP TABLE IF EXISTS " + quoteName(name), shown);
    impl.settled.insert(lowerCase(name));
    impl.fixedWidth.erase(lowerCase(name));
    impl.run(create, shown);
    impl.exec("BEGIN");
    try {
        StatementGuard guard{impl.prepare(insert, shown)};
        std::string converted;
        for (const std::vector<Value>& row : table.rows) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                const int slot = static_cast<int>(i + 1);
                if (const auto* integer = std::get_if<std::int64_t>(&row[i])) {
                    sqlite3_bind_int64(guard.statement, slot, *integer);
                } else if (const auto* number = std::get_if<double>(&row[i])) {
                    sqlite3_bind_double(guard.statement, slot, *number);
                } else if (const auto* text = std::get_if<std::string>(&row[i])) {
                    converted = isText[i] ? platform::ansiToUtf8(*text) : *text;
                    sqlite3_bind_text(guard.statement, slot, converted.data(), static_cast<int>(converted.size()),
                                      SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_null(guard.statement, slot);
                }
            }
            if (sqlite3_step(guard.statement) != SQLITE_DONE) impl.fail(shown);
            sqlite3_reset(guard.statement);
        }
        impl.exec("COMMIT");
    } catch (...) {
        sqlite3_exec(impl.db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Database::execute(std::string_view sql) {
    requireOpen();
    Impl& impl = *impl_;
    impl.storeAllPending();
    const std::string utf8 = platform::ansiToUtf8(sql);
    const std::vector<detail::Token> tokens = detail::tokenize(utf8);
    detail::checkSingleStatement(tokens, sql);
    const std::string word = detail::firstWord(tokens);
    if (word == "select") {
        select(sql);
        return;
    }
    if (changesDatabase(word)) impl.checkWritable();
    // A held table can be dropped as it is; any other command may change the tables it names.
    impl.loadNamed(detail::namesUsed(tokens), word != "drop");
    impl.clearStatements();
    if (word == "create") {
        if (std::optional<detail::CreatePlan> plan = detail::planCreateTable(tokens)) {
            impl.run(plan->sql, sql);
            const std::string table = lowerCase(plan->table);
            impl.settled.insert(table);
            impl.fixedWidth.erase(table);
            for (const detail::FixedWidthColumn& column : plan->fixedWidth)
                impl.fixedWidth[table][lowerCase(column.column)] = column.width;
            if (impl.writesFile()) {
                impl.checkTableFits(table);
                impl.createdForFile.insert(table);
            }
            return;
        }
    }
    impl.run(utf8, sql);
    if (std::optional<std::string> dropped = detail::droppedTable(tokens)) {
        impl.createdForFile.erase(lowerCase(*dropped));
        impl.settled.insert(lowerCase(*dropped));
        impl.fixedWidth.erase(lowerCase(*dropped));
    }
}

std::shared_ptr<ResultData> Database::select(std::string_view sql) {
    requireOpen();
    Impl& impl = *impl_;
    const std::string utf8 = platform::ansiToUtf8(sql);
    const std::vector<detail::Token> tokens = detail::tokenize(utf8);
    detail::checkSingleStatement(tokens, sql);
    if (changesDatabase(detail::firstWord(tokens)))
        throw Error("The statement \"" + detail::oneLine(sql, 200) + "\" is a command; it gives no rows.");
    const std::vector<std::string> names = detail::namesUsed(tokens);
    impl.storePendingOf(names);
    impl.loadNamed(names);
    const detail::SelectPlan plan = detail::planSelect(tokens);
    if (plan.engineOrder)
        if (std::shared_ptr<ResultData> rows = impl.selectInEngineOrder(plan, sql)) return rows;
    StatementGuard guard{impl.prepare(plan.sql, sql)};
    return impl.fetchAll(guard.statement, sql, impl.columnNames(guard.statement, plan));
}

std::shared_ptr<ResultData> Database::selectTable(std::string_view table, std::string_view orderBy) {
    requireOpen();
    Impl& impl = *impl_;
    const std::string name = platform::ansiToUtf8(table);
    impl.storePendingOf({name});
    impl.loadNamed({name});
    if (!impl.tableExists(name))
        throw Error("Cannot open table " + std::string(table) + ": database " + name_ + " has no such table.");
    std::string sql = "SELECT * FROM " + quoteName(name) + " ORDER BY ";
    // Several columns are separated by semicolons; ties keep the stored order.
    const std::string order = platform::ansiToUtf8(orderBy);
    std::size_t start = 0;
    while (start <= order.size()) {
        std::size_t end = order.find(';', start);
        if (end == std::string::npos) end = order.size();
        const std::string column = trimmed(std::string_view(order).substr(start, end - start));
        if (!column.empty()) sql += quoteName(column) + ", ";
        start = end + 1;
    }
    sql += quoteName(name) + ".rowid";
    const std::string shown = "open table " + std::string(table) +
                              (orderBy.empty() ? std::string() : " ordered by " + std::string(orderBy));
    StatementGuard guard{impl.prepare(sql, shown)};
    return impl.fetchAll(guard.statement, shown, impl.columnNames(guard.statement, detail::SelectPlan{}));
}

std::string Database::storedValue(std::string_view table, std::string_view column, std::string_view ansiValue) const {
    if (!impl_) return std::string(ansiValue);
    if (impl_->lastKeyColumn && table == impl_->lastKeyTable && column == impl_->lastKeyColumnName)
        return Impl::padded(ansiValue, impl_->lastKeyColumn->width);
    return Impl::padded(ansiValue, impl_->fixedWidthOf(platform::ansiToUtf8(table), platform::ansiToUtf8(column)));
}

bool Database::containsValue(std::string_view table, std::string_view column, std::string_view ansiValue) {
    requireOpen();
    Impl& impl = *impl_;
    Impl::KeyColumn& key = impl.keyColumn(table, column);
    if (key.width > 0 && ansiValue.size() > static_cast<std::size_t>(key.width)) return false;  // cannot be stored
    const std::string value = platform::ansiToUtf8(Impl::padded(ansiValue, key.width));
    if (key.values) return key.values->contains(value);
    sqlite3_stmt* statement = key.contains;
    sqlite3_bind_text(statement, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite3_reset(statement);
        impl.fail("look up a value of table " + std::string(table));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_ROW;
}

void Database::appendValue(std::string_view table, std::string_view column, std::string_view ansiValue) {
    if (!appendNewValue(table, column, ansiValue))
        throw Error("Cannot append '" + std::string(ansiValue) + "' to table " + std::string(table) +
                    ": the value of column " + std::string(column) + " is already present.");
}

bool Database::appendNewValue(std::string_view table, std::string_view column, std::string_view ansiValue) {
    requireOpen();
    Impl& impl = *impl_;
    Impl::KeyColumn& key = impl.keyColumn(table, column);
    if (key.width > 0 && ansiValue.size() > static_cast<std::size_t>(key.width))
        throw Error("Cannot append '" + std::string(ansiValue) + "' to table " + std::string(table) + ": column " +
                    std::string(column) + " holds at most " + std::to_string(key.width) + " characters.");
    const std::string value = platform::ansiToUtf8(Impl::padded(ansiValue, key.width));
    if (key.values) return key.values->insert(value);
    sqlite3_stmt* statement = key.append;
    sqlite3_bind_text(statement, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_CONSTRAINT) {
        // The key taken already, or another rule of the table (a CHECK, a NOT NULL column).
        const int reason = sqlite3_extended_errcode(impl.db);
        const std::string refusal = platform::utf8ToAnsi(sqlite3_errmsg(impl.db));
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (reason == SQLITE_CONSTRAINT_PRIMARYKEY || reason == SQLITE_CONSTRAINT_UNIQUE) return false;
        throw Error("Cannot append '" + std::string(ansiValue) + "' to table " + std::string(table) + ": " + refusal + ".");
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(statement);
        impl.fail("append a value to table " + std::string(table));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return true;
}

bool Database::keepsCreatedTables() const { return !impl_ || !impl_->writesFile(); }

void Database::startWritingCreatedTables() {
    requireOpen();
    impl_->startWriting();
}

double Database::writingSeconds() const { return impl_ ? impl_->writingSeconds : 0; }

std::vector<std::string> Database::writingWarnings() const {
    return impl_ ? impl_->writingWarnings : std::vector<std::string>();
}

void Database::writeCreatedTables() {
    requireOpen();
    // The tables written (or their writing failed), the run no longer changes the file.
    struct Release {
        detail::FileChangeLock& lock;
        ~Release() { lock.release(); }
    } release{impl_->fileLock};
    impl_->finishWriting();
}

}  // namespace kolmar::jet
