// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The database engine that stands in for ADO with the Jet OLE DB provider. A Jet 3 or Jet 4
// ".mdb" file is read with libmdb; statements run on an in-memory SQLite (the working store)
// into which the engine loads, once, every table a statement names. Text comparison and
// ORDER BY follow the database's own sort order without regard to letter case.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/format/value.h"

struct sqlite3;

namespace kolmar::jet {

struct Login {
    std::string user;
    std::string password;
};

// Asked on every opening of a connection with the connection's name; an empty optional
// means Cancel.
using LoginPrompt = std::function<std::optional<Login>(const std::string& connectionName)>;

class ResultData;

class Database {
public:
    explicit Database(std::string name = "ND");
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& name() const { return name_; }

    // The connection text, for instance
    // "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/nd.mdb;Persist Security Info=False".
    void setConnectionString(std::string text);
    // The "Data Source" of the connection text (a path in the file system's spelling).
    std::string dataSource() const;

    void setLoginPrompt(LoginPrompt prompt) { loginPrompt_ = std::move(prompt); }

    // Shows the login prompt, checks the login as an unsecured Jet database does (an empty
    // user name or "Admin" in any letter case, with an empty password) and opens the file.
    // Fails when already open, on Cancel, on a refused login and on a file that is missing,
    // unreadable, truncated, damaged or not a Jet database. Without a prompt the login is
    // the empty one.
    void open();
    // Opens a connection without a file: every table comes from putTable (tests, tools).
    void openWorkingStore();
    // Closes the connection; the tables of the working store are gone, the file is released.
    void close();
    bool connected() const { return connected_; }

    // Puts a table into the working store, replacing a table of that name from the file.
    void putTable(const TableData& table);

    // Runs a command ("drop table keys", "CREATE TABLE keys ...") exactly as stored. A
    // command that changes a database file fails when the process cannot write the file or
    // its folder.
    void execute(std::string_view sql);

    // Runs a query and fetches every row. Rows that the ORDER BY leaves tied, and the rows of
    // a query without ORDER BY, come in the stored order of the tables as the FROM clause
    // names them.
    std::shared_ptr<ResultData> select(std::string_view sql);

    // The rows of a table opened directly, ordered by `orderBy` (column names separated by
    // semicolons) when given, otherwise in stored order; ties keep the stored order.
    std::shared_ptr<ResultData> selectTable(std::string_view table, std::string_view orderBy);

    // Presence test and append on a table with a text key column; both follow the column's
    // comparison (the database's case-insensitive order), so that appending a value the test
    // found absent never fails. A char(n) column is padded with blanks to n characters.
    bool containsValue(std::string_view table, std::string_view column, std::string_view ansiValue);
    void appendValue(std::string_view table, std::string_view column, std::string_view ansiValue);
    // The presence test and the append in one, the value's key made once: appends the value
    // unless an equal one is present, and tells whether it did.
    bool appendNewValue(std::string_view table, std::string_view column, std::string_view ansiValue);
    // The value as the column stores it: padded with blanks to the width of a char(n) column.
    std::string storedValue(std::string_view table, std::string_view column, std::string_view ansiValue) const;

    // Tables that commands create ("CREATE TABLE keys ...") belong to the database file: with a
    // Jet 4 file, writeCreatedTables() puts them into it, replacing the file's table of that
    // name (database_file_change.h). Set before open(), keepFileUnchanged leaves the file as
    // it is and every created table in the working store; so does a Jet 3 file.
    void setKeepFileUnchanged(bool keep) { keepFileUnchanged_ = keep; }
    // Whether created tables stay in the working store (the file kept unchanged, or Jet 3).
    bool keepsCreatedTables() const;
    // Writes every table created since the opening (or the last writing) into the file, with
    // the rows it holds now; raises kolmar::Error naming the file and the reason on failure,
    // when the file stays as it was. The lock that keeps other runs from changing the file is
    // then given up (a later command that changes the file takes it again).
    void writeCreatedTables();
    // Starts that writing beside the caller, with the rows the tables hold now, so that other
    // work goes on meanwhile; writeCreatedTables() then waits for it (and writes again a table
    // that has gained rows since).
    void startWritingCreatedTables();
    // How long the last writing started beside took (seconds).
    double writingSeconds() const;
    // What the writings into the file could not do without failing, one text each (ANSI) naming
    // the file: a changed file in place whose folder could not be put on the disk.
    std::vector<std::string> writingWarnings() const;

    // libmdb's `lang_id` of the file (1033 when no file is open).
    int languageId() const { return languageId_; }

    // The connection's parts (database_impl.h).
    struct Impl;

private:
    void requireOpen() const;

    std::string name_;
    std::string connectionString_;
    LoginPrompt loginPrompt_;
    bool connected_ = false;
    bool keepFileUnchanged_ = false;
    int languageId_ = 1033;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kolmar::jet
