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

// The statements that make a table put into the store: its CREATE TABLE, the INSERT of one row,
// and which of its columns hold texts.
struct PutStatements {
    std::string create;
    std::string insert;
    std::vector<bool> isText;
};

PutStatements putStatements(const std::string& utf8Name, const TableData& table) {
    PutStatements out;
    out.create = "CREATE TABLE " + quoteName(utf8Name) + " (";
    out.insert = "INSERT INTO " + quoteName(utf8Name) + " VALUES (";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Column& column = table.columns[i];
        if (i) {
            out.create += ", ";
            out.insert += ", ";
        }
        out.create += quoteName(platform::ansiToUtf8(column.name)) + " ";
        const bool text = column.type == ColumnType::Text || column.type == ColumnType::Memo;
        out.isText.push_back(text);
        out.create += text ? "TEXT COLLATE JET" : column.type == ColumnType::Double ? "REAL" : "INTEGER";
        out.insert += "?" + std::to_string(i + 1);
    }
    out.create += ")";
    out.insert += ")";
    return out;
}

// Raises an error when the table has no columns or a row not one value for each column.
void checkPutShape(const TableData& table) {
    if (table.columns.empty()) throw Error("Table " + table.name + " has no columns.");
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        if (table.rows[r].size() != table.columns.size())
            throw Error("Row " + std::to_string(r + 1) + " of table " + table.name + " has " +
                        std::to_string(table.rows[r].size()) + " values for " +
                        std::to_string(table.columns.size()) + " columns.");
}

// Binds the values of a row put into the store; texts of text columns in UTF-8 (`converted`
// holds each while it is bound).
void bindPutRow(sqlite3_stmt* statement, const std::vector<Value>& row, const std::vector<bool>& isText,
                std::string& converted) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int slot = static_cast<int>(i + 1);
        if (const auto* integer = std::get_if<std::int64_t>(&row[i])) {
            sqlite3_bind_int64(statement, slot, *integer);
        } else if (const auto* number = std::get_if<double>(&row[i])) {
            sqlite3_bind_double(statement, slot, *number);
        } else if (const auto* text = std::get_if<std::string>(&row[i])) {
            converted = isText[i] ? platform::ansiToUtf8(*text) : *text;
            sqlite3_bind_text(statement, slot, converted.data(), static_cast<int>(converted.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(statement, slot);
        }
    }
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
    detail::OpenedFile opened;
    // Messages name the file in the program's code page; the file itself keeps its spelling.
    opened.shownName = platform::pathText(source);
    opened.nativeName = platform::nativePath(source);
    auto file = std::make_unique<file::JetFile>(opened.nativeName, opened.shownName);
    opened.keptUnchanged = keepFileUnchanged_;
    opened.jet3 = file->isJet3();
    const int languageId = file->languageId();
    impl_ = std::make_unique<Impl>(std::move(file), std::move(opened));
    languageId_ = languageId;
    connected_ = true;
}

void Database::openWorkingStore() {
    if (connected_) throw Error("Operation is not allowed when the object is open.");
    impl_ = std::make_unique<Impl>(nullptr, detail::OpenedFile{});
    languageId_ = 1033;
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
    const PutStatements statements = putStatements(name, table);
    checkPutShape(table);

    Impl& impl = *impl_;
    detail::WorkingStore& store = impl.store;
    impl.keys.storeAllPending();
    impl.clearStatements();
    store.run("DROP TABLE IF EXISTS " + quoteName(name), shown);
    impl.settle(name);
    store.run(statements.create, shown);
    store.exec("BEGIN");
    try {
        StatementGuard guard{store.prepare(statements.insert, shown)};
        std::string converted;
        for (const std::vector<Value>& row : table.rows) {
            bindPutRow(guard.statement, row, statements.isText, converted);
            if (sqlite3_step(guard.statement) != SQLITE_DONE) store.fail(shown);
            sqlite3_reset(guard.statement);
        }
        store.exec("COMMIT");
    } catch (...) {
        store.rollback();
        throw;
    }
}

void Database::execute(std::string_view sql) {
    requireOpen();
    Impl& impl = *impl_;
    impl.keys.storeAllPending();
    const std::string utf8 = platform::ansiToUtf8(sql);
    const std::vector<detail::Token> tokens = detail::tokenize(utf8);
    detail::checkSingleStatement(tokens, sql);
    const std::string word = detail::firstWord(tokens);
    if (word == "select") {
        select(sql);
        return;
    }
    if (changesDatabase(word)) impl.created.checkWritable();
    // A held table can be dropped as it is; any other command may change the tables it names.
    impl.fileTables.loadNamed(detail::namesUsed(tokens), word != "drop");
    impl.clearStatements();
    if (word == "create") {
        if (std::optional<detail::CreatePlan> plan = detail::planCreateTable(tokens)) {
            impl.store.run(plan->sql, sql);
            const std::string table = lowerCase(plan->table);
            impl.settle(table);
            impl.store.setFixedWidths(table, plan->fixedWidth);
            impl.created.created(table);
            return;
        }
    }
    impl.store.run(utf8, sql);
    if (std::optional<std::string> dropped = detail::droppedTable(tokens)) {
        impl.created.dropped(*dropped);
        impl.settle(*dropped);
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
    impl.keys.storePendingOf(names);
    impl.fileTables.loadNamed(names);
    return impl.fetch.select(detail::planSelect(tokens), sql);
}

std::shared_ptr<ResultData> Database::selectTable(std::string_view table, std::string_view orderBy) {
    requireOpen();
    Impl& impl = *impl_;
    const std::string name = platform::ansiToUtf8(table);
    impl.keys.storePendingOf({name});
    impl.fileTables.loadNamed({name});
    if (!impl.store.tableExists(name))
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
    return impl.fetch.selectAll(sql, shown);
}

std::string Database::storedValue(std::string_view table, std::string_view column, std::string_view ansiValue) const {
    if (!impl_) return std::string(ansiValue);
    return impl_->keys.storedValue(table, column, ansiValue);
}

bool Database::containsValue(std::string_view table, std::string_view column, std::string_view ansiValue) {
    requireOpen();
    return impl_->keys.contains(table, column, ansiValue);
}

void Database::appendValue(std::string_view table, std::string_view column, std::string_view ansiValue) {
    if (!appendNewValue(table, column, ansiValue))
        throw Error("Cannot append '" + std::string(ansiValue) + "' to table " + std::string(table) +
                    ": the value of column " + std::string(column) + " is already present.");
}

bool Database::appendNewValue(std::string_view table, std::string_view column, std::string_view ansiValue) {
    requireOpen();
    return impl_->keys.appendNew(table, column, ansiValue);
}

bool Database::keepsCreatedTables() const { return !impl_ || !impl_->created.writesFile(); }

void Database::startWritingCreatedTables() {
    requireOpen();
    impl_->created.startWriting();
}

double Database::writingSeconds() const { return impl_ ? impl_->created.writingSeconds() : 0; }

std::vector<std::string> Database::writingWarnings() const {
    return impl_ ? impl_->created.writingWarnings() : std::vector<std::string>();
}

void Database::writeCreatedTables() {
    requireOpen();
    impl_->created.writeAll();
}

}  // namespace kolmar::jet
