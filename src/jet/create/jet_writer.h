// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes new Jet 4 (Access 2000) database files.
//
//   kolmar::jet::create::DatabaseWriter writer;
//   writer.addTable({"config", {{"key", ColumnType::Text, 50}, {"val", ColumnType::Text, 50}},
//                    {{std::string("CycleName"), std::string("1310")}}});
//   writer.write("nd.mdb");
//
// A file holds the system tables Jet creates (the catalog MSysObjects with its containers and
// the database object, MSysACEs, MSysQueries, MSysRelationships) and the tables added, each
// with its rows, its usage maps and, when one is named, a primary-key index with its pages.
// Texts are given in UTF-8 and stored as Unicode (characters up to U+FFFF, as Jet 4 holds them),
// compressed where Access compresses them.
//
// The file is assembled from page builders over a page file (page_channel.h, table_builder.h),
// so that an existing file can later be changed the same way: pages appended, a table's
// pages written, catalog rows added or removed and the catalog's indexes rebuilt.

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jet/format/page_channel.h"
#include "jet/format/value.h"
#include "platform/error.h"

namespace kolmar::jet::create {

// A table to write. Values follow the column types: an integer for Boolean (0 or 1), Byte,
// Integer and Long; a double (or an integer) for Double; a UTF-8 text for Text and Memo; the
// empty variant for NULL (a Boolean cannot be NULL).
struct TableContents {
    std::string name;
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
    // The column that carries the primary key ("PrimaryKey"); empty for none. Its values must
    // be present and distinct.
    std::string primaryKey;
};

// A table that cannot be written. Besides the message (which names the table, the row and
// the column), it tells where the fault is, so that a reader of table files can name the
// line: the row and the column, counted from 0, each absent when the fault lies in no single
// one; `detail()` is the message without the place.
class TableError : public Error {
public:
    TableError(const std::string& message, std::string detail, std::optional<std::size_t> row,
               std::optional<std::size_t> column);
    const std::string& detail() const { return detail_; }
    const std::optional<std::size_t>& row() const { return row_; }
    const std::optional<std::size_t>& column() const { return column_; }

private:
    std::string detail_;
    std::optional<std::size_t> row_;
    std::optional<std::size_t> column_;
};

class DatabaseWriter {
public:
    // The creation and update time written for every object; the current time by default.
    void setTimestamp(std::time_t time) { timestamp_ = time; }

    // Stores the index pages of every table (the system tables' too) with the prefix their
    // entries share, as Access stores them, so that a page holds more entries; off by default.
    void setSharedIndexPrefixes(bool shared) { sharedIndexPrefixes_ = shared; }

    // Checks the table and keeps it for writing; raises TableError naming the table, the
    // row (counted from 1) and the column at fault: a name the catalog cannot hold (a column
    // name holds 1 to 64 characters, none of them a control character, ".", "!", "`", "[" or
    // "]", and does not begin with a blank), a second
    // table or column of that name, a value of the wrong kind or out of range, a text longer
    // than its column, a missing or repeated primary key.
    void addTable(TableContents table);

    // The file's bytes.
    format::Bytes build() const;

    // Writes the file; a failure (folder missing, no permission, disk full) leaves no file
    // behind and raises kolmar::Error naming the file and the reason.
    void write(const std::filesystem::path& file) const;

private:
    struct PreparedTable;
    std::vector<std::shared_ptr<const PreparedTable>> tables_;
    std::optional<std::time_t> timestamp_;
    bool sharedIndexPrefixes_ = false;
};

// Days since 30 December 1899, the form Jet stores dates in.
double oleDate(std::time_t time);

}  // namespace kolmar::jet::create
