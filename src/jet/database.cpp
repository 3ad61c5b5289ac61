#include "jet/database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <future>
#include <map>
#include <set>
#include <thread>
#include <unordered_set>

#include "jet/dataset.h"
#include "jet/held_rows.h"
#include "jet/held_table_module.h"
#include "jet/reader/jet_file.h"
#include "jet/ordered_fetch.h"
#include "jet/sql_text.h"
#include "jet/store_connection.h"
#include "platform/code_page.h"
#include "platform/collation.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/side_by_side.h"

namespace kolmar::jet {

namespace {

using detail::lowerCase;
using detail::quoteName;
using platform::equalsIgnoringCase;

std::string trimmed(std::string_view text) { return std::string(platform::trimBlanks(text)); }

// Statement words that change the database.
bool changesDatabase(const std::string& word) {
    return word == "create" || word == "drop" || word == "alter" || word == "insert" || word == "update" ||
           word == "delete";
}

struct StatementGuard {
    sqlite3_stmt* statement;
    ~StatementGuard() { sqlite3_finalize(statement); }
};

// The values of a text column, each by a key that values the column's comparison holds
// equal share. While every value is ASCII and the collator has short ASCII keys, those serve;
// the first other value switches the set to full collation keys.
class KeySet {
public:
    explicit KeySet(const platform::TextCollator& collator)
        : collator_(collator), asciiKeys_(collator.hasAsciiSortKeys()) {}

    bool contains(std::string_view utf8) { return keys_.count(keyOf(utf8)) != 0; }

    // Adds a value; false when an equal one is present already.
    bool insert(std::string_view utf8) {
        if (!keys_.insert(keyOf(utf8)).second) return false;
        values_.emplace_back(utf8);
        return true;
    }

    // The values in the order added (UTF-8).
    const std::vector<std::string>& values() const { return values_; }

private:
    // The key of a value; a presence test and the append that follows it ask for the same one.
    const std::string& keyOf(std::string_view utf8) {
        if (asciiKeys_ && !platform::isAscii(utf8)) {
            asciiKeys_ = false;
            keys_.clear();
            for (const std::string& value : values_) keys_.insert(collator_.sortKeyUtf8(value));
            lastValue_.reset();
        }
        if (!lastValue_ || *lastValue_ != utf8) {
            lastKey_ = asciiKeys_ ? collator_.asciiIdentityKey(utf8) : collator_.sortKeyUtf8(utf8);
            lastValue_ = std::string(utf8);
        }
        return lastKey_;
    }

    const platform::TextCollator& collator_;
    bool asciiKeys_;
    std::vector<std::string> values_;
    std::unordered_set<std::string> keys_;
    std::optional<std::string> lastValue_;
    std::string lastKey_;
};

}  // namespace

struct Database::Impl {
    // The tables of the file read in place; registered on the connection, which it outlives.
    detail::HeldTables held;
    std::unique_ptr<platform::TextCollator> collator;  // the collation "JET" of the connection
    // Declared after what it uses, so that it closes before they go (its statements first).
    detail::Connection connection;
    sqlite3* db = nullptr;  // the connection's
    std::unique_ptr<reader::JetFile> file;
    std::string fileName;    // the data source as the connection text gives it (ANSI)
    std::string nativeFile;  // its file-system name
    // Tables (lower case) that are no longer read from the file: loaded, put, created or dropped.
    std::set<std::string> settled;
    // Fixed-width text columns: table -> column -> width (all lower case).
    std::map<std::string, std::map<std::string, int>> fixedWidth;
    std::map<std::string, sqlite3_stmt*> statements;

    // The presence test and append of one text column, for the airway pass's one lookup per
    // group. A column that is its table's only column and primary key, compared by the
    // database's collation, without checks or references that an insert could trip, is served
    // from memory: its values are held by their keys (KeySet), and appended values reach the store
    // in one go when a statement names the table or a command runs. An append can then fail
    // only by repeating a value, which the values held show at once. Any other column is
    // served by statements.
    struct KeyColumn {
        std::string table;  // UTF-8
        int width = 0;
        std::unique_ptr<KeySet> values;     // a column served from memory
        std::size_t stored = 0;             // how many of its values are in the store
        sqlite3_stmt* contains = nullptr;   // a column served by statements
        sqlite3_stmt* append = nullptr;
    };
    std::map<std::string, KeyColumn> keyColumns;  // by lower-case "table\ncolumn"
    // The key column used last, by the names as its caller wrote them (ANSI).
    KeyColumn* lastKeyColumn = nullptr;
    std::string lastKeyTable, lastKeyColumnName;

    ~Impl() {
        clearStatements();
        connection.reset();
    }

    void openStore(int languageId) {
        collator = std::make_unique<platform::TextCollator>(platform::icuLocaleForLanguageId(languageId));
        connection = detail::openStoreConnection(*collator, held);
        db = connection.get();
    }

    void clearStatements() {
        for (auto& entry : statements) sqlite3_finalize(entry.second);
        statements.clear();
        keyColumns.clear();
        lastKeyColumn = nullptr;
    }

    [[noreturn]] void fail(std::string_view shownSql) const { detail::statementFailed(db, shownSql); }

    // A prepared statement, or nothing when SQLite cannot prepare it.
    static sqlite3_stmt* tryPrepare(sqlite3* connection, const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(connection, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(statement);
            return nullptr;
        }
        return statement;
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
        if (lastKeyColumn && ansiTable == lastKeyTable && ansiColumn == lastKeyColumnName) return *lastKeyColumn;
        KeyColumn& entry = findKeyColumn(ansiTable, ansiColumn);
        lastKeyColumn = &entry;
        lastKeyTable = ansiTable;
        lastKeyColumnName = ansiColumn;
        return entry;
    }

    KeyColumn& findKeyColumn(std::string_view ansiTable, std::string_view ansiColumn) {
        const std::string table = platform::ansiToUtf8(ansiTable);
        const std::string column = platform::ansiToUtf8(ansiColumn);
        const std::string key = lowerCase(table) + "\n" + lowerCase(column);
        auto found = keyColumns.find(key);
        if (found != keyColumns.end()) return found->second;
        loadNamed({table}, true);
        KeyColumn entry;
        entry.table = table;
        entry.width = fixedWidthOf(table, column);
        entry.append = cached("append\n" + key,
                              "INSERT INTO " + quoteName(table) + " (" + quoteName(column) + ") VALUES (?1)");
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
            entry.contains = cached("contains\n" + key, "SELECT 1 FROM " + quoteName(table) + " WHERE " +
                                                            quoteName(column) + " = ?1 LIMIT 1");
        }
        return keyColumns.emplace(key, std::move(entry)).first->second;
    }

    // Whether a key column may be served from memory (KeyColumn).
    bool servedFromMemory(const std::string& table, const std::string& column) const {
        const char* collation = nullptr;
        int primaryKey = 0;
        if (sqlite3_table_column_metadata(db, nullptr, table.c_str(), column.c_str(), nullptr, &collation, nullptr,
                                          &primaryKey, nullptr) != SQLITE_OK ||
            !primaryKey || !collation || lowerCase(collation) != "jet" || tableColumnCount(table) != 1)
            return false;
        StatementGuard definition{prepare(
            "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", "table lookup")};
        sqlite3_bind_text(definition.statement, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
        if (sqlite3_step(definition.statement) != SQLITE_ROW) return false;
        const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(definition.statement, 0));
        // (Triggers cannot exist: their bodies need several statements, and the engine runs
        // one statement at a time.)
        for (const detail::Token& token : detail::tokenize(sql ? sql : ""))
            if (token.is("check") || token.is("references")) return false;
        return true;
    }

    // Puts the appended values of a key column served from memory into the store.
    static bool hasPending(const KeyColumn& entry) {
        return entry.values && entry.stored < entry.values->values().size();
    }

    void storePending(KeyColumn& entry) {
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

    // Before a statement that names these tables (UTF-8, any letter case).
    void storePendingOf(const std::vector<std::string>& names) {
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

    // Before a command, which may change any table.
    void storeAllPending() {
        for (auto& [key, entry] : keyColumns) storePending(entry);
    }

    static std::string padded(std::string_view ansiValue, int width) {
        std::string value(ansiValue);
        if (width > 0 && value.size() < static_cast<std::size_t>(width))
            value.append(static_cast<std::size_t>(width) - value.size(), ' ');
        return value;
    }

    // Loads, once, each table of the file that one of the names names. A table is held in
    // memory and read in place, unless `forChange`: a statement may change the tables named,
    // which are then ordinary tables of the store (a held table named becomes one).
    void loadNamed(const std::vector<std::string>& names, bool forChange = false) {
        if (!file) return;
        std::vector<const reader::FileTable*> unread;
        for (const std::string& name : names) {
            if (settled.count(lowerCase(name))) {
                if (forChange) copyHeldIntoStore(lowerCase(name));
                continue;
            }
            const reader::FileTable* table = file->findTable(name);
            if (table && std::find(unread.begin(), unread.end(), table) == unread.end()) unread.push_back(table);
        }
        // The tables are decoded side by side; the store takes them in the order named, and
        // the first that could not be read stops the loading there.
        std::vector<TableRead> read = readTables(unread);
        for (std::size_t i = 0; i < unread.size(); ++i) {
            if (read[i].error) std::rethrow_exception(read[i].error);
            loadTable(*unread[i], std::move(read[i].rows), forChange);
        }
    }

    struct TableRead {
        std::shared_ptr<const detail::HeldRows> rows;
        std::exception_ptr error;
    };

    // A table's data pages are read in pieces of about this many pages, side by side.
    static constexpr std::size_t kPagesPerPiece = 256;

    // Reads the tables in pieces of their pages, on as many threads as the machine has cores
    // for, the largest pieces first; each table's pieces join in page order, and the first
    // piece (in page order) that could not be read gives the table's error.
    std::vector<TableRead> readTables(const std::vector<const reader::FileTable*>& tables) const {
        struct Piece {
            std::size_t table, firstPage, endPage;
            std::shared_ptr<detail::HeldRows> rows;
            std::exception_ptr error;
        };
        std::vector<Piece> pieces;
        for (std::size_t t = 0; t < tables.size(); ++t) {
            const std::size_t pages = tables[t]->dataPages.size();
            const std::size_t count = std::max<std::size_t>(1, (pages + kPagesPerPiece - 1) / kPagesPerPiece);
            for (std::size_t k = 0; k < count; ++k) pieces.push_back({t, k * pages / count, (k + 1) * pages / count, {}, {}});
        }
        std::vector<std::size_t> largestFirst(pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) largestFirst[i] = i;
        std::stable_sort(largestFirst.begin(), largestFirst.end(), [&pieces](std::size_t a, std::size_t b) {
            return pieces[a].endPage - pieces[a].firstPage > pieces[b].endPage - pieces[b].firstPage;
        });
        std::atomic<std::size_t> taken{0};
        const auto readRemaining = [&] {
            for (std::size_t next; (next = taken++) < pieces.size();) {
                Piece& piece = pieces[largestFirst[next]];
                try {
                    piece.rows = readHeldRows(*tables[piece.table], piece.firstPage, piece.endPage);
                } catch (...) {
                    piece.error = std::current_exception();
                }
            }
        };
        const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
        std::vector<std::future<void>> helpers;
        while (helpers.size() + 1 < std::min(cores, pieces.size())) helpers.push_back(platform::startBeside(readRemaining));
        readRemaining();
        for (std::future<void>& helper : helpers) helper.get();

        std::vector<TableRead> read(tables.size());
        std::vector<std::shared_ptr<detail::HeldRows>> joined(tables.size());
        for (Piece& piece : pieces) {
            TableRead& table = read[piece.table];
            if (table.error) continue;
            try {
                if (piece.error) std::rethrow_exception(piece.error);
                if (!joined[piece.table]) {
                    joined[piece.table] = std::move(piece.rows);
                } else {
                    joined[piece.table]->appendRows(*piece.rows);
                }
            } catch (...) {
                table.error = std::current_exception();
            }
        }
        for (std::size_t t = 0; t < tables.size(); ++t)
            if (!read[t].error) read[t].rows = std::move(joined[t]);
        return read;
    }

    void loadTable(const reader::FileTable& table, std::shared_ptr<const detail::HeldRows> rows, bool forChange) {
        const std::string shown = "load table " + platform::utf8ToAnsi(table.name);
        settled.insert(lowerCase(table.name));
        if (forChange) {
            fillTable(*rows, shown);
            return;
        }
        held.put(rows);
        try {
            run(detail::HeldTables::createStatement(table.name), shown);
        } catch (...) {
            held.erase(rows->name(), rows.get());
            settled.erase(lowerCase(table.name));
            throw;
        }
    }

    // The rows of a file table with the column types of the store.
    std::shared_ptr<detail::HeldRows> readHeldRows(const reader::FileTable& table, std::size_t firstPage,
                                                   std::size_t endPage) const {
        using FileType = format::JetType;
        std::vector<detail::HeldRows::StoreColumn> columns;
        for (const reader::FileColumn& column : table.columns) {
            std::string type;
            switch (column.type) {
                case FileType::Boolean:
                case FileType::Byte:
                case FileType::Integer:
                case FileType::Long:
                case FileType::Complex:
                    type = "INTEGER";
                    break;
                case FileType::Single:
                case FileType::Double:
                case FileType::Money:
                case FileType::DateTime:
                    type = "REAL";
                    break;
                case FileType::Text:
                case FileType::Memo:
                    type = "TEXT COLLATE JET";
                    break;
                default:
                    type = "BLOB";
                    break;
            }
            columns.push_back({column.name, type});
        }
        // A first column of integers may serve as row id (see HeldRows::firstColumnIsKey);
        // a join on it then finds its rows directly instead of through an index built for
        // each query.
        const auto firstType = table.columns.empty() ? FileType{} : table.columns.front().type;
        const bool mayBeKey = !table.columns.empty() && (firstType == FileType::Byte ||
                                                         firstType == FileType::Integer || firstType == FileType::Long);
        auto rows = std::make_shared<detail::HeldRows>(table.name, std::move(columns), mayBeKey);
        file->readRows(table, firstPage, endPage, [&rows](std::vector<Value>& row) { rows->append(row); });
        return rows;
    }

    // Turns a held table into an ordinary table of the store with the same rows.
    void copyHeldIntoStore(const std::string& key) {
        std::shared_ptr<const detail::HeldRows> rows = held.find(key);
        if (!rows) return;
        const std::string shown = "load table " + platform::utf8ToAnsi(rows->name());
        run("DROP TABLE " + quoteName(rows->name()), shown);
        fillTable(*rows, shown);
    }

    // Creates an ordinary table of the store holding the rows; when that fails, the table is
    // gone and is read from the file again when next named.
    void fillTable(const detail::HeldRows& rows, const std::string& shown) {
        const bool keyAsRowId = rows.firstColumnIsKey();
        try {
            run("CREATE TABLE " + quoteName(rows.name()) + " " + rows.declaration(keyAsRowId), shown);
            exec("BEGIN");
            // Rows go in by batches, one statement for many rows: a statement of its own for
            // each row would cost more than the row itself.
            const std::size_t columns = rows.columnCount();
            const std::size_t batchRows = std::clamp<std::size_t>(kParameterLimit / columns, 1, kBatchRows);
            StatementGuard batchInsert{prepare(insertStatement(rows.name(), columns, batchRows), shown)};
            std::vector<std::vector<Value>> batch(batchRows, std::vector<Value>(columns));
            std::size_t pending = 0;
            const auto insertBatch = [&](sqlite3_stmt* statement) {
                int slot = 1;
                for (std::size_t r = 0; r < pending; ++r)
                    for (const Value& value : batch[r]) bindValue(statement, slot++, value);
                if (sqlite3_step(statement) != SQLITE_DONE) fail(shown);
                sqlite3_reset(statement);
                pending = 0;
            };
            for (std::size_t r = 0; r < rows.rowCount(); ++r) {
                std::vector<Value>& row = batch[pending++];
                for (std::size_t c = 0; c < columns; ++c) row[c] = rows.value(r, c);
                // A key one above the last (1 for the first row) is the row id the store gives
                // a row without one, at the end of the table without a search for its place.
                if (keyAsRowId && rows.integer(r, 0) == (r == 0 ? 1 : rows.integer(r - 1, 0) + 1)) row[0] = Value{};
                if (pending == batchRows) insertBatch(batchInsert.statement);
            }
            if (pending > 0) {
                StatementGuard lastInsert{prepare(insertStatement(rows.name(), columns, pending), shown)};
                insertBatch(lastInsert.statement);
            }
            exec("COMMIT");
        } catch (...) {
            discardTable(rows.name());
            throw;
        }
    }

    static constexpr std::size_t kBatchRows = 64;
    static constexpr std::size_t kParameterLimit = 999;  // the least any SQLite allows

    // "INSERT INTO table VALUES (?, ?), (?, ?)" for `rows` rows of `columns` values.
    static std::string insertStatement(const std::string& utf8Table, std::size_t columns, std::size_t rows) {
        std::string sql = "INSERT INTO " + quoteName(utf8Table) + " VALUES ";
        for (std::size_t r = 0; r < rows; ++r) {
            sql += r ? ", (" : "(";
            for (std::size_t c = 0; c < columns; ++c) sql += c ? ", ?" : "?";
            sql += ")";
        }
        return sql;
    }

    // Binds a value that stays in place until the statement has run.
    static void bindValue(sqlite3_stmt* statement, int slot, const Value& value) {
        if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            sqlite3_bind_int64(statement, slot, *integer);
        } else if (const auto* number = std::get_if<double>(&value)) {
            sqlite3_bind_double(statement, slot, *number);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            sqlite3_bind_text(statement, slot, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_null(statement, slot);
        }
    }

    // Undoes a load that did not complete.
    void discardTable(const std::string& utf8Name) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(db, ("DROP TABLE IF EXISTS " + quoteName(utf8Name)).c_str(), nullptr, nullptr, nullptr);
        settled.erase(lowerCase(utf8Name));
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
    // The names of the first `count` columns (all of them when -1).
    std::vector<std::string> columnNames(sqlite3_stmt* statement, const detail::SelectPlan& plan, int count = -1) const {
        if (count < 0) count = sqlite3_column_count(statement);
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
        auto result = std::make_shared<ResultData>(std::move(names));
        const int count = static_cast<int>(result->columnCount());
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int i = 0; i < count; ++i) detail::addResultColumn(result->cells(), statement, i);
            result->finishRow();
        }
        if (rc != SQLITE_DONE) fail(shownSql);
        return result;
    }

    // Runs a query in its EngineOrder form (ordered_fetch.h). Gives nothing, to leave the
    // query to SQLite, where that cannot be sure of the same order: the form does not
    // prepare, or its keys could not order the rows as SQLite would.
    std::shared_ptr<ResultData> selectInEngineOrder(const detail::SelectPlan& plan, std::string_view shownSql) {
        const detail::EngineOrder& order = *plan.engineOrder;
        sqlite3_stmt* prepared = tryPrepare(db, order.sql);
        if (!prepared) return nullptr;
        StatementGuard guard{prepared};
        detail::SortColumns sort;
        if (!sortColumnsOf(prepared, order, sort)) return nullptr;
        const std::vector<std::string> names = columnNames(prepared, plan, sort.columns);
        if (std::optional<std::shared_ptr<ResultData>> rows = selectInParts(plan, shownSql, sort, names)) return *rows;
        // Texts take the collator's short ASCII keys while every text is ASCII; the first other
        // one has the rows fetched once more with full collation keys.
        for (bool asciiKeys : {collator->hasAsciiSortKeys(), false}) {
            auto result = std::make_shared<ResultData>(names);
            detail::SortKeys keys(sort.sources.size());
            const auto outcome = detail::fetchWithKeys(db, *collator, prepared, shownSql, sort, asciiKeys, *result, keys);
            if (outcome == detail::SortKeys::Outcome::NotSure) return nullptr;
            if (outcome == detail::SortKeys::Outcome::NotAscii) {
                sqlite3_reset(prepared);
                continue;
            }
            keys.order(*result);
            return result;
        }
        return nullptr;
    }

    // The columns of an EngineOrder statement: the query's own, then the sort values (each
    // ORDER BY term from its own column or one added behind the query's, then the row ids).
    // False when the statement's columns do not add up or a term is not a table's column.
    bool sortColumnsOf(sqlite3_stmt* prepared, const detail::EngineOrder& order, detail::SortColumns& sort) const {
        const int count = sqlite3_column_count(prepared);
        const int added = static_cast<int>(order.addedTerms() + order.rowIds);
        if (count <= added) return false;
        sort.columns = count - added;
        sort.terms = order.termItems.size();
        int next = sort.columns;
        for (const std::optional<std::size_t>& item : order.termItems) {
            if (item && *item >= static_cast<std::size_t>(sort.columns)) return false;
            sort.sources.push_back(item ? static_cast<int>(*item) : next++);
        }
        while (next < count) sort.sources.push_back(next++);
        sort.collated.assign(sort.sources.size(), false);
        for (std::size_t t = 0; t < sort.terms; ++t) {
            const char* database = sqlite3_column_database_name(prepared, sort.sources[t]);
            const char* table = sqlite3_column_table_name(prepared, sort.sources[t]);
            const char* column = sqlite3_column_origin_name(prepared, sort.sources[t]);
            const char* collation = nullptr;
            if (!database || !table || !column ||
                sqlite3_table_column_metadata(db, database, table, column, nullptr, &collation, nullptr, nullptr,
                                              nullptr) != SQLITE_OK)
                return false;
            sort.collated[t] = collation && lowerCase(collation) == "jet";
        }
        return true;
    }

    // Fewer rows than this in the table walked first are fetched in one go.
    static constexpr std::size_t kRowsWorthParts = 1000;

    // A large fetch over tables that are all held is split in two by the row ids of the table
    // SQLite walks first: one half is fetched here, the other at the same time on a second
    // connection to the same held tables, on a thread of its own; the keys of both then sort
    // all rows together. Row ids are part of every key, so the order is the same as in one
    // go. Nothing when the fetch is not split (a single core, a small or unheld table, a
    // statement the second connection cannot prepare); a null result leaves the query to SQLite.
    std::optional<std::shared_ptr<ResultData>> selectInParts(const detail::SelectPlan& plan, std::string_view shownSql,
                                                             const detail::SortColumns& sort,
                                                             const std::vector<std::string>& names) {
        if (plan.engineOrder->rangedPrefix.empty() || std::thread::hardware_concurrency() < 2 || !sqlite3_threadsafe())
            return std::nullopt;
        const detail::TableReference* walked = firstWalkedTable(plan);
        if (!walked) return std::nullopt;
        const std::shared_ptr<const detail::HeldRows> walkedRows = held.find(walked->table);
        if (!walkedRows || walkedRows->rowCount() < kRowsWorthParts) return std::nullopt;

        // The second connection, with the statement's tables.
        std::unique_ptr<platform::TextCollator> partCollator;
        detail::Connection part;
        try {
            partCollator = collator->copy();
            part = detail::openStoreConnection(*partCollator, held);
        } catch (const Error&) {
            return std::nullopt;
        }
        std::set<std::string> created;
        for (const detail::TableReference& reference : plan.tables) {
            const std::shared_ptr<const detail::HeldRows> rows = held.find(reference.table);
            if (!rows) return std::nullopt;
            if (!created.insert(lowerCase(rows->name())).second) continue;
            const std::string create = detail::HeldTables::createStatement(rows->name());
            if (sqlite3_exec(part.get(), create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return std::nullopt;
        }
        const std::string sql = plan.engineOrder->rangedSql(walked->alias);
        StatementGuard here{tryPrepare(db, sql)};
        StatementGuard there{tryPrepare(part.get(), sql)};
        if (!here.statement || !there.statement || sqlite3_column_count(here.statement) != sqlite3_column_count(there.statement))
            return std::nullopt;
        const auto rowCount = static_cast<sqlite3_int64>(walkedRows->rowCount());
        if (!bindRange(here.statement, 1, rowCount / 2) || !bindRange(there.statement, rowCount / 2 + 1, rowCount))
            return std::nullopt;

        using Outcome = detail::SortKeys::Outcome;
        using Entries = std::vector<detail::SortKeys::Entry>;
        for (bool asciiKeys : {collator->hasAsciiSortKeys(), false}) {
            // Each part fetches its rows and sorts them by their keys; the sorted parts merge.
            auto result = std::make_shared<ResultData>(names);
            auto partResult = std::make_shared<ResultData>(names);
            detail::SortKeys keys(sort.sources.size());
            detail::SortKeys partKeys(sort.sources.size());
            Entries sorted, partSorted;
            std::future<Outcome> other = platform::startBeside([&] {
                const Outcome outcome = detail::fetchWithKeys(part.get(), *partCollator, there.statement, shownSql,
                                                              sort, asciiKeys, *partResult, partKeys);
                if (outcome == Outcome::Done) partSorted = partKeys.sorted();
                return outcome;
            });
            const Outcome outcome =
                detail::fetchWithKeys(db, *collator, here.statement, shownSql, sort, asciiKeys, *result, keys);
            if (outcome == Outcome::Done) sorted = keys.sorted();
            const Outcome partOutcome = other.get();
            if (outcome == Outcome::NotSure || partOutcome == Outcome::NotSure) return std::shared_ptr<ResultData>();
            if (outcome == Outcome::NotAscii || partOutcome == Outcome::NotAscii) {
                sqlite3_reset(here.statement);
                sqlite3_reset(there.statement);
                continue;
            }
            if (!keys.agreeWith(partKeys)) return std::shared_ptr<ResultData>();
            const auto shift = static_cast<std::uint32_t>(result->rowCount());
            for (detail::SortKeys::Entry& entry : partSorted) entry.row += shift;
            Entries merged(sorted.size() + partSorted.size());
            std::merge(sorted.begin(), sorted.end(), partSorted.begin(), partSorted.end(), merged.begin(),
                       detail::SortKeys::before);
            std::vector<std::uint32_t> order(merged.size());
            for (std::size_t i = 0; i < merged.size(); ++i) order[i] = merged[i].row;
            result->appendRows(*partResult);
            result->reorder(std::move(order));
            return result;
        }
        return std::shared_ptr<ResultData>();
    }

    static bool bindRange(sqlite3_stmt* statement, sqlite3_int64 first, sqlite3_int64 last) {
        const int firstSlot = sqlite3_bind_parameter_index(statement, detail::EngineOrder::kFirstRow);
        const int lastSlot = sqlite3_bind_parameter_index(statement, detail::EngineOrder::kLastRow);
        return firstSlot > 0 && lastSlot > 0 && sqlite3_bind_int64(statement, firstSlot, first) == SQLITE_OK &&
               sqlite3_bind_int64(statement, lastSlot, last) == SQLITE_OK;
    }

    // The table of the statement's EngineOrder form that SQLite walks in its outermost loop.
    const detail::TableReference* firstWalkedTable(const detail::SelectPlan& plan) const {
        sqlite3_stmt* explain = tryPrepare(db, "EXPLAIN QUERY PLAN " + plan.engineOrder->sql);
        if (!explain) return nullptr;
        StatementGuard guard{explain};
        while (sqlite3_step(explain) == SQLITE_ROW) {
            const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(explain, 3));
            std::string_view step(detail ? detail : "");
            for (std::string_view verb : {"SCAN ", "SEARCH "}) {
                if (step.substr(0, verb.size()) != verb) continue;
                step.remove_prefix(verb.size());
                const std::string_view name = step.substr(0, step.find(' '));
                for (const detail::TableReference& reference : plan.tables)
                    if (equalsIgnoringCase(reference.alias, name)) return &reference;
                return nullptr;
            }
        }
        return nullptr;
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
    impl->file = std::make_unique<reader::JetFile>(impl->nativeFile, source);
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
    requireOpen();
    Impl& impl = *impl_;
    Impl::KeyColumn& key = impl.keyColumn(table, column);
    if (key.width > 0 && ansiValue.size() > static_cast<std::size_t>(key.width))
        throw Error("Cannot append '" + std::string(ansiValue) + "' to table " + std::string(table) + ": column " +
                    std::string(column) + " holds at most " + std::to_string(key.width) + " characters.");
    const std::string value = platform::ansiToUtf8(Impl::padded(ansiValue, key.width));
    const auto alreadyPresent = [&] {
        return Error("Cannot append '" + std::string(ansiValue) + "' to table " + std::string(table) +
                     ": the value of column " + std::string(column) + " is already present.");
    };
    if (key.values) {
        if (!key.values->insert(value)) throw alreadyPresent();
        return;
    }
    sqlite3_stmt* statement = key.append;
    sqlite3_bind_text(statement, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_CONSTRAINT) {
        sqlite3_reset(statement);
        throw alreadyPresent();
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(statement);
        impl.fail("append a value to table " + std::string(table));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

}  // namespace kolmar::jet
