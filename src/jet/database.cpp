#include "jet/database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "jet/dataset.h"
#include "jet/jet_file.h"
#include "jet/sql_text.h"
#include "platform/code_page.h"
#include "platform/collation.h"
#include "platform/error.h"
#include "platform/paths.h"

namespace kolmar::jet {

namespace {

using detail::lowerCase;
using detail::quoteName;

// The database's text order, letter case not counting; registered as the collation "JET".
int compareJet(void* collator, int lengthA, const void* a, int lengthB, const void* b) {
    const std::string_view textA(static_cast<const char*>(a), static_cast<std::size_t>(lengthA));
    const std::string_view textB(static_cast<const char*>(b), static_cast<std::size_t>(lengthB));
    int result;
    try {
        result = static_cast<const platform::TextCollator*>(collator)->compareUtf8(textA, textB);
    } catch (...) {
        result = textA.compare(textB);
    }
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) { return lowerCase(a) == lowerCase(b); }

std::string trimmed(std::string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
    return std::string(text.substr(first, last - first));
}

// Statement words that change the database.
bool changesDatabase(const std::string& word) {
    return word == "create" || word == "drop" || word == "alter" || word == "insert" || word == "update" ||
           word == "delete";
}

struct StatementGuard {
    sqlite3_stmt* statement;
    ~StatementGuard() { sqlite3_finalize(statement); }
};

}  // namespace

struct Database::Impl {
    sqlite3* db = nullptr;
    std::unique_ptr<detail::JetFile> file;
    std::unique_ptr<platform::TextCollator> collator;
    std::string fileName;    // the data source as the connection text gives it (ANSI)
    std::string nativeFile;  // its file-system name
    // Tables (lower case) that are no longer read from the file: loaded, put, created or dropped.
    std::set<std::string> settled;
    // Fixed-width text columns: table -> column -> width (all lower case).
    std::map<std::string, std::map<std::string, int>> fixedWidth;
    std::map<std::string, sqlite3_stmt*> statements;

    // The prepared presence test and append of one text column, for the airway pass's one
    // lookup per group.
    struct KeyColumn {
        sqlite3_stmt* contains = nullptr;
        sqlite3_stmt* append = nullptr;
        int width = 0;
    };
    std::map<std::string, KeyColumn> keyColumns;  // by "table\ncolumn" as the caller writes them

    ~Impl() {
        clearStatements();
        if (db) sqlite3_close_v2(db);
    }

    void openStore(int languageId) {
        collator = std::make_unique<platform::TextCollator>(platform::icuLocaleForLanguageId(languageId));
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw Error("Cannot create the working store of the database engine.");
        sqlite3_create_collation_v2(db, "JET", SQLITE_UTF8, collator.get(), compareJet, nullptr);
    }

    void clearStatements() {
        for (auto& entry : statements) sqlite3_finalize(entry.second);
        statements.clear();
        keyColumns.clear();
    }

    [[noreturn]] void fail(std::string_view shownSql) const {
        throw Error("Cannot run statement \"" + detail::oneLine(shownSql, 200) +
                    "\": " + platform::utf8ToAnsi(sqlite3_errmsg(db)) + ".");
    }

    sqlite3_stmt* prepare(const std::string& sql, std::string_view shownSql) const {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            fail(shownSql);
        }
        if (!statement) throw Error("The statement \"" + detail::oneLine(shownSql, 200) + "\" is empty.");
        return statement;
    }

    void run(const std::string& sql, std::string_view shownSql) const {
        StatementGuard guard{prepare(sql, shownSql)};
        int rc;
        while ((rc = sqlite3_step(guard.statement)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) fail(shownSql);
    }

    void exec(const char* sql) const {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }

    sqlite3_stmt* cached(const std::string& key, const std::string& sql) {
        auto found = statements.find(key);
        if (found != statements.end()) return found->second;
        sqlite3_stmt* statement = prepare(sql, sql);
        statements.emplace(key, statement);
        return statement;
    }

    KeyColumn& keyColumn(std::string_view ansiTable, std::string_view ansiColumn) {
        std::string key(ansiTable);
        key += '\n';
        key += ansiColumn;
        auto found = keyColumns.find(key);
        if (found != keyColumns.end()) return found->second;
        const std::string table = platform::ansiToUtf8(ansiTable);
        const std::string column = platform::ansiToUtf8(ansiColumn);
        loadNamed({table});
        KeyColumn entry;
        entry.width = fixedWidthOf(table, column);
        entry.contains = cached("contains\n" + lowerCase(table) + "\n" + lowerCase(column),
                                "SELECT 1 FROM " + quoteName(table) + " WHERE " + quoteName(column) + " = ?1 LIMIT 1");
        entry.append = cached("append\n" + lowerCase(table) + "\n" + lowerCase(column),
                              "INSERT INTO " + quoteName(table) + " (" + quoteName(column) + ") VALUES (?1)");
        return keyColumns.emplace(std::move(key), entry).first->second;
    }

    static std::string padded(std::string_view ansiValue, int width) {
        std::string value(ansiValue);
        if (width > 0 && value.size() < static_cast<std::size_t>(width))
            value.append(static_cast<std::size_t>(width) - value.size(), ' ');
        return value;
    }

    // Loads, once, each table of the file that one of the names names.
    void loadNamed(const std::vector<std::string>& names) {
        if (!file) return;
        for (const std::string& name : names) {
            const std::string key = lowerCase(name);
            if (settled.count(key)) continue;
            if (const detail::FileTable* table = file->findTable(name)) loadTable(*table);
        }
    }

    void loadTable(const detail::FileTable& table) {
        using detail::FileType;
        std::string create = "CREATE TABLE " + quoteName(table.name) + " (";
        std::string insert = "INSERT INTO " + quoteName(table.name) + " VALUES (";
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const detail::FileColumn& column = table.columns[i];
            if (i) {
                create += ", ";
                insert += ", ";
            }
            create += quoteName(column.name) + " ";
            switch (static_cast<FileType>(column.type)) {
                case FileType::Boolean:
                case FileType::Byte:
                case FileType::Integer:
                case FileType::Long:
                case FileType::Complex:
                    create += "INTEGER";
                    break;
                case FileType::Single:
                case FileType::Double:
                case FileType::Money:
                case FileType::DateTime:
                    create += "REAL";
                    break;
                case FileType::Text:
                case FileType::Memo:
                    create += "TEXT COLLATE JET";
                    break;
                default:
                    create += "BLOB";
                    break;
            }
            insert += "?" + std::to_string(i + 1);
        }
        create += ")";
        insert += ")";
        const std::string shown = "load table " + platform::utf8ToAnsi(table.name);
        run(create, shown);
        settled.insert(lowerCase(table.name));
        exec("BEGIN");
        try {
            StatementGuard guard{prepare(insert, shown)};
            sqlite3_stmt* statement = guard.statement;
            file->readRows(table, [&](std::vector<Value>& row) {
                for (std::size_t i = 0; i < row.size(); ++i) {
                    const int slot = static_cast<int>(i + 1);
                    if (const auto* integer = std::get_if<std::int64_t>(&row[i])) {
                        sqlite3_bind_int64(statement, slot, *integer);
                    } else if (const auto* number = std::get_if<double>(&row[i])) {
                        sqlite3_bind_double(statement, slot, *number);
                    } else if (const auto* text = std::get_if<std::string>(&row[i])) {
                        sqlite3_bind_text(statement, slot, text->data(), static_cast<int>(text->size()),
                                          SQLITE_STATIC);
                    } else {
                        sqlite3_bind_null(statement, slot);
                    }
                }
                if (sqlite3_step(statement) != SQLITE_DONE) fail(shown);
                sqlite3_reset(statement);
            });
            exec("COMMIT");
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_exec(db, ("DROP TABLE IF EXISTS " + quoteName(table.name)).c_str(), nullptr, nullptr, nullptr);
            settled.erase(lowerCase(table.name));
            throw;
        }
    }

    // A database file that the process cannot change (the file or its folder not writable)
    // refuses every statement that would change it.
    void checkWritable() const {
        if (!file) return;
        if (::faccessat(AT_FDCWD, nativeFile.c_str(), W_OK, AT_EACCESS) != 0) {
            if (errno == ENOENT) throw Error("Cannot modify database '" + fileName + "': the file no longer exists.");
            throw Error("Cannot modify database '" + fileName + "': the file is read-only.");
        }
        const std::size_t slash = nativeFile.find_last_of('/');
        const std::string folder =
            slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : nativeFile.substr(0, slash);
        if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
            throw Error("Cannot modify database '" + fileName + "': its folder is read-only.");
    }

    int fixedWidthOf(std::string_view table, std::string_view column) const {
        auto found = fixedWidth.find(lowerCase(table));
        if (found == fixedWidth.end()) return 0;
        auto width = found->second.find(lowerCase(column));
        return width == found->second.end() ? 0 : width->second;
    }

    bool tableExists(const std::string& utf8Name) const {
        StatementGuard guard{prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                                     "table lookup")};
        sqlite3_bind_text(guard.statement, 1, utf8Name.data(), static_cast<int>(utf8Name.size()), SQLITE_STATIC);
        return sqlite3_step(guard.statement) == SQLITE_ROW;
    }

    int tableColumnCount(const std::string& utf8Name) const {
        StatementGuard guard{prepare("SELECT count(*) FROM pragma_table_info(?1)", "table lookup")};
        sqlite3_bind_text(guard.statement, 1, utf8Name.data(), static_cast<int>(utf8Name.size()), SQLITE_STATIC);
        return sqlite3_step(guard.statement) == SQLITE_ROW ? sqlite3_column_int(guard.statement, 0) : 0;
    }

    // The result column names: Jet's names where the select list was understood, SQLite's
    // (the columns' own names) for the rest.
    std::vector<std::string> columnNames(sqlite3_stmt* statement, const detail::SelectPlan& plan) const {
        const int count = sqlite3_column_count(statement);
        std::vector<std::string> names(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const char* name = sqlite3_column_name(statement, i);
            names[static_cast<std::size_t>(i)] = name ? name : "";
        }
        if (!plan.items.empty()) {
            std::size_t stars = 0;
            for (const detail::SelectItem& item : plan.items) stars += item.star ? 1 : 0;
            std::vector<std::string> named = names;
            std::size_t column = 0;
            bool understood = true;
            for (const detail::SelectItem& item : plan.items) {
                if (!item.star) {
                    if (column < named.size() && !item.name.empty()) named[column] = item.name;
                    ++column;
                    continue;
                }
                int expansion = 0;
                if (stars == 1) {
                    expansion = count - static_cast<int>(plan.items.size() - 1);
                } else {
                    for (const detail::TableReference& reference : plan.tables)
                        if (item.qualifier.empty() || equalsIgnoringCase(reference.alias, item.qualifier))
                            expansion += tableColumnCount(reference.table);
                }
                if (expansion < 0) understood = false;
                column += static_cast<std::size_t>(std::max(expansion, 0));
            }
            if (understood && column == named.size()) names = std::move(named);
        }
        for (std::string& name : names) name = platform::utf8ToAnsi(name);
        return names;
    }

    std::shared_ptr<ResultData> fetchAll(sqlite3_stmt* statement, std::string_view shownSql,
                                         std::vector<std::string> names) const {
        auto result = std::make_shared<ResultData>();
        result->columnNames = std::move(names);
        const int count = sqlite3_column_count(statement);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            std::vector<Value> row(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                Value& value = row[static_cast<std::size_t>(i)];
                switch (sqlite3_column_type(statement, i)) {
                    case SQLITE_INTEGER:
                        value = static_cast<std::int64_t>(sqlite3_column_int64(statement, i));
                        break;
                    case SQLITE_FLOAT:
                        value = sqlite3_column_double(statement, i);
                        break;
                    case SQLITE_TEXT: {
                        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                        value = platform::utf8ToAnsi(
                            std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, i))));
                        break;
                    }
                    case SQLITE_BLOB: {
                        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
                        value = std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
                        break;
                    }
                    default:
                        break;
                }
            }
            result->rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) fail(shownSql);
        return result;
    }
};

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
    impl->fileName = source;
    impl->nativeFile = platform::nativePath(source);
    impl->file = std::make_unique<detail::JetFile>(impl->nativeFile, source);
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
    const std::string utf8 = platform::ansiToUtf8(sql);
    const std::vector<detail::Token> tokens = detail::tokenize(utf8);
    detail::checkSingleStatement(tokens, sql);
    const std::string word = detail::firstWord(tokens);
    if (word == "select") {
        select(sql);
        return;
    }
    if (changesDatabase(word)) impl.checkWritable();
    impl.loadNamed(detail::namesUsed(tokens));
    impl.clearStatements();
    if (word == "create") {
        if (std::optional<detail::CreatePlan> plan = detail::planCreateTable(tokens)) {
            impl.run(plan->sql, sql);
            const std::string table = lowerCase(plan->table);
            impl.settled.insert(table);
            impl.fixedWidth.erase(table);
            for (const detail::FixedWidthColumn& column : plan->fixedWidth)
                impl.fixedWidth[table][lowerCase(column.column)] = column.width;
            return;
        }
    }
    impl.run(utf8, sql);
    if (std::optional<std::string> dropped = detail::droppedTable(tokens)) {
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
    impl.loadNamed(detail::namesUsed(tokens));
    const detail::SelectPlan plan = detail::planSelect(tokens);
    StatementGuard guard{impl.prepare(plan.sql, sql)};
    return impl.fetchAll(guard.statement, sql, impl.columnNames(guard.statement, plan));
}

std::shared_ptr<ResultData> Database::selectTable(std::string_view table, std::string_view orderBy) {
    requireOpen();
    Impl& impl = *impl_;
    const std::string name = platform::ansiToUtf8(table);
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
    return Impl::padded(ansiValue, impl_->fixedWidthOf(platform::ansiToUtf8(table), platform::ansiToUtf8(column)));
}

bool Database::containsValue(std::string_view table, std::string_view column, std::string_view ansiValue) {
    requireOpen();
    Impl& impl = *impl_;
    const Impl::KeyColumn& key = impl.keyColumn(table, column);
    if (key.width > 0 && ansiValue.size() > static_cast<std::size_t>(key.width)) return false;  // cannot be stored
    const std::string value = platform::ansiToUtf8(Impl::padded(ansiValue, key.width));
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
    requireOpen();
    Impl& impl = *impl_;
    const Impl::KeyColumn& key = impl.keyColumn(table, column);
    if (key.width > 0 && ansiValue.size() > static_cast<std::size_t>(key.width))
        throw Error("Cannot append '" + std::string(ansiValue) + "' to table " + std::string(table) + ": column " +
                    std::string(column) + " holds at most " + std::to_string(key.width) + " characters.");
    const std::string value = platform::ansiToUtf8(Impl::padded(ansiValue, key.width));
    sqlite3_stmt* statement = key.append;
    sqlite3_bind_text(statement, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_CONSTRAINT) {
        sqlite3_reset(statement);
        throw Error("Cannot append '" + std::string(ansiValue) + "' to table " + std::string(table) +
                    ": the value of column " + std::string(column) + " is already present.");
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(statement);
        impl.fail("append a value to table " + std::string(table));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

}  // namespace kolmar::jet
