// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The inside of a database connection (Database::Impl), shared by the engine's sources: the
// working store and its statements (database_impl.cpp), the tables of the file loaded into it
// (file_table_loading.cpp), the fetching of query rows (query_fetching.cpp) and the key
// columns served from memory (key_columns.cpp).

#include <sqlite3.h>

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "jet/store/database.h"
#include "jet/change/database_file_change.h"
#include "jet/store/dataset.h"
#include "jet/store/held_rows.h"
#include "jet/store/held_table_module.h"
#include "jet/store/key_set.h"
#include "jet/store/ordered_fetch.h"
#include "jet/file/jet_file.h"
#include "jet/store/result_data.h"
#include "jet/store/sql_text.h"
#include "jet/store/store_connection.h"
#include "platform/collation.h"
#include "platform/error.h"

namespace kolmar::jet {

namespace detail {

struct StatementGuard {
    sqlite3_stmt* statement;
    ~StatementGuard() { sqlite3_finalize(statement); }
};

}  // namespace detail

struct Database::Impl {
    using KeySet = detail::KeySet;
    using StatementGuard = detail::StatementGuard;

    // The tables of the file read in place; registered on the connection, which it outlives.
    detail::HeldTables held;
    std::unique_ptr<platform::TextCollator> collator;  // the collation "JET" of the connection
    // Declared after what it uses, so that it closes before they go (its statements first).
    detail::Connection connection;
    sqlite3* db = nullptr;  // the connection's
    std::unique_ptr<file::JetFile> file;
    std::string fileName;    // the data source as the connection text gives it (ANSI)
    std::string nativeFile;  // its file-system name
    // Tables (lower case) that are no longer read from the file: loaded, put, created or dropped.
    std::set<std::string> settled;
    // Fixed-width text columns: table -> column -> width (all lower case).
    std::map<std::string, std::map<std::string, int>> fixedWidth;
    std::map<std::string, sqlite3_stmt*> statements;
    // The database file is left as it is: tables created by commands stay in the store.
    bool keepFile = false;
    detail::FileChangeLock fileLock;
    // Tables (lower case) created by commands, to be written into the file.
    std::set<std::string> createdForFile;
    // The writing of created tables going on beside, and the rows it writes of each table.
    struct Written {
        double seconds = 0;
        std::vector<std::string> warnings;  // what the writing could not do without failing
    };
    std::future<Written> writing;
    double writingSeconds = 0;
    std::vector<std::string> writingWarnings;
    void addWritingWarning(const std::string& warning);
    std::map<std::string, std::size_t> writtenRows;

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
        std::unique_ptr<KeySet> values;    // a column served from memory
        std::size_t stored = 0;            // how many of its values are in the store
        sqlite3_stmt* contains = nullptr;  // a column served by statements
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

    void openStore(int languageId);

    void clearStatements();

    [[noreturn]] void fail(std::string_view shownSql) const;

    // A prepared statement, or nothing when SQLite cannot prepare it.
    static sqlite3_stmt* tryPrepare(sqlite3* connection, const std::string& sql);

    sqlite3_stmt* prepare(const std::string& sql, std::string_view shownSql) const;

    void run(const std::string& sql, std::string_view shownSql) const;

    void exec(const char* sql) const;

    sqlite3_stmt* cached(const std::string& key, const std::string& sql);

    KeyColumn& keyColumn(std::string_view ansiTable, std::string_view ansiColumn);

    KeyColumn& findKeyColumn(std::string_view ansiTable, std::string_view ansiColumn);

    // Whether a key column may be served from memory (KeyColumn).
    bool servedFromMemory(const std::string& table, const std::string& column) const;

    // Puts the appended values of a key column served from memory into the store.
    static bool hasPending(const KeyColumn& entry);

    void storePending(KeyColumn& entry);

    // Before a statement that names these tables (UTF-8, any letter case).
    void storePendingOf(const std::vector<std::string>& names);

    // Before a command, which may change any table.
    void storeAllPending();

    static std::string padded(std::string_view ansiValue, int width);

    // Loads, once, each table of the file that one of the names names. A table is held in
    // memory and read in place, unless `forChange`: a statement may change the tables named,
    // which are then ordinary tables of the store (a held table named becomes one).
    void loadNamed(const std::vector<std::string>& names, bool forChange = false);

    struct TableRead {
        std::shared_ptr<const detail::HeldRows> rows;
        std::exception_ptr error;
    };

    // A table's data pages are read in pieces of about this many pages, side by side.
    static constexpr std::size_t kPagesPerPiece = 256;

    // Reads the tables in pieces of their pages, on as many threads as the machine has cores
    // for, the largest pieces first; each table's pieces join in page order, and the first
    // piece (in page order) that could not be read gives the table's error.
    std::vector<TableRead> readTables(const std::vector<const format::FileTable*>& tables) const;

    void loadTable(const format::FileTable& table, std::shared_ptr<const detail::HeldRows> rows, bool forChange);

    // The rows of a file table with the column types of the store.
    std::shared_ptr<detail::HeldRows> readHeldRows(const format::FileTable& table, std::size_t firstPage,
                                                   std::size_t endPage) const;

    // Turns a held table into an ordinary table of the store with the same rows.
    void copyHeldIntoStore(const std::string& key);

    // Creates an ordinary table of the store holding the rows; when that fails, the table is
    // gone and is read from the file again when next named.
    void fillTable(const detail::HeldRows& rows, const std::string& shown);

    static constexpr std::size_t kBatchRows = 64;
    static constexpr std::size_t kParameterLimit = 999;  // the least any SQLite allows

    // "INSERT INTO table VALUES (?, ?), (?, ?)" for `rows` rows of `columns` values.
    static std::string insertStatement(const std::string& utf8Table, std::size_t columns, std::size_t rows);

    // Binds a value that stays in place until the statement has run.
    static void bindValue(sqlite3_stmt* statement, int slot, const Value& value);

    // Undoes a load that did not complete.
    void discardTable(const std::string& utf8Name);

    // A database file that the process cannot change (the file or its folder not writable, or,
    // when tables go into the file, a file the changer cannot change now) refuses every
    // statement that would change it; the first that passes takes the file's advisory lock.
    void checkWritable();
    // Whether tables created by commands go into the file: a Jet 4 file not kept unchanged.
    bool writesFile() const { return file && !keepFile && !file->isJet3(); }
    // A table of the store (lower-case name) as it goes into the file: its definition and rows.
    struct TableForFile {
        std::string name;
        format::TableDefinition definition;
        std::vector<std::vector<format::Cell>> rows;
        std::vector<std::string> keyTexts;  // of a key column served from memory, not yet in `rows`
        // Adds the key texts to `rows` as cells; raises kolmar::Error when one is not a text.
        void makeKeyRows(const std::string& fileName);
    };
    TableForFile tableForFile(const std::string& table);
    // Raises kolmar::Error naming the file when a table just created (lower-case name) could not
    // go into the file as it is: a layout the changer does not handle refuses the creation.
    void checkTableFits(const std::string& table);
    std::size_t rowCountOf(const std::string& table);
    // Database::startWritingCreatedTables and writeCreatedTables.
    void startWriting();
    void finishWriting();

    int fixedWidthOf(std::string_view table, std::string_view column) const;

    bool tableExists(const std::string& utf8Name) const;

    int tableColumnCount(const std::string& utf8Name) const;

    // The result column names: Jet's names where the select list was understood, SQLite's
    // (the columns' own names) for the rest.
    // The names of the first `count` columns (all of them when -1).
    std::vector<std::string> columnNames(sqlite3_stmt* statement, const detail::SelectPlan& plan, int count = -1) const;

    std::shared_ptr<ResultData> fetchAll(sqlite3_stmt* statement, std::string_view shownSql,
                                         std::vector<std::string> names) const;

    // Runs a query in its EngineOrder form (ordered_fetch.h). Gives nothing, to leave the
    // query to SQLite, where that cannot be sure of the same order: the form does not
    // prepare, or its keys could not order the rows as SQLite would.
    std::shared_ptr<ResultData> selectInEngineOrder(const detail::SelectPlan& plan, std::string_view shownSql);

    // The columns of an EngineOrder statement: the query's own, then the sort values (each
    // ORDER BY term from its own column or one added behind the query's, then the row ids).
    // False when the statement's columns do not add up or a term is not a table's column.
    bool sortColumnsOf(sqlite3_stmt* prepared, const detail::EngineOrder& order, detail::SortColumns& sort) const;

    // Fewer rows than this in the table walked first are fetched in one go.
    static constexpr std::size_t kRowsWorthParts = 1000;

    // A large fetch is split into at most this many parts (no more than the machine's cores).
    static constexpr std::size_t kMostParts = 4;

    // A large fetch over tables that are all held is split into parts by the row ids of the
    // table SQLite walks first: the first part is fetched here, each other one at the same
    // time on a connection of its own to the same held tables, on a thread of its own; the
    // keys of all parts then sort all rows together. Row ids are part of every key, so the
    // order is the same as in one go. Nothing when the fetch is not split (a single core, a
    // small or unheld table, a statement another connection cannot prepare); a null result
    // leaves the query to SQLite.
    std::optional<std::shared_ptr<ResultData>> selectInParts(const detail::SelectPlan& plan, std::string_view shownSql,
                                                             const detail::SortColumns& sort,
                                                             const std::vector<std::string>& names);

    static bool bindRange(sqlite3_stmt* statement, sqlite3_int64 first, sqlite3_int64 last);

    // The table of the statement's EngineOrder form that SQLite walks in its outermost loop.
    const detail::TableReference* firstWalkedTable(const detail::SelectPlan& plan) const;
};

}  // namespace kolmar::jet
