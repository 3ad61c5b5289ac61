// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/created_tables.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/code_page.h"
#include "platform/side_by_side.h"
#include "platform/unicode_text.h"

namespace kolmar::jet::detail {

namespace {

// A text of the working store as a cell of the file; a failure names the table and the file.
format::Cell textCell(std::string_view utf8, const std::string& table, const std::string& fileName) {
    std::optional<std::u16string> text = platform::utf16FromUtf8(utf8);
    if (!text) throw change::tableWriteFailure(platform::utf8ToAnsi(table), fileName, "a value is not a text");
    return std::move(*text);
}

// A column of the store as the file takes it: texts of their width, char(n) as a fixed-width
// text of n, integers as Long, numbers as Double; nothing for any other type.
std::optional<format::ColumnDefinition> columnForFile(const std::string& column, const std::string& type, int fixedWidth) {
    format::ColumnDefinition out;
    out.name = column;
    if (type.rfind("TEXT", 0) == 0) {
        out.type = format::JetType::Text;
        out.length = static_cast<std::uint16_t>(2 * (fixedWidth > 0 ? fixedWidth : 255));
        out.fixed = fixedWidth > 0;  // char(n): as Jet stores it, fixed-width, padded with blanks
        out.sortOrder = format::kGeneralSortOrder;
    } else if (type.rfind("INT", 0) == 0) {
        out.type = format::JetType::Long;
        out.length = format::fixedSize(out.type);
    } else if (type == "REAL" || type == "DOUBLE" || type == "FLOAT") {
        out.type = format::JetType::Double;
        out.length = format::fixedSize(out.type);
    } else {
        return std::nullopt;
    }
    return out;
}

}  // namespace

CreatedTables::CreatedTables(WorkingStore& store, KeyColumns& keys, OpenedFile file)
    : store_(store),
      keys_(keys),
      nativeFile_(std::move(file.nativeName)),
      fileName_(std::move(file.shownName)),
      changesFile_(!file.keptUnchanged),
      writesFile_(!file.keptUnchanged && !file.jet3) {}

void CreatedTables::checkWritable() {
    if (!changesFile_) return;
    fileLock_.acquire(nativeFile_, fileName_, writesFile_);
}

void CreatedTables::created(const std::string& table) {
    if (!writesFile_) return;
    change::checkTableFits(nativeFile_, fileName_, tableForFile(table).definition);
    createdForFile_.insert(table);
}

void CreatedTables::dropped(const std::string& table) { createdForFile_.erase(lowerCase(table)); }

// A table that a command created, written into the database file: its columns as the command
// declared them, its primary key, and its rows in the order they were added.
CreatedTables::TableForFile CreatedTables::tableForFile(const std::string& table) {
    const std::string shown = "write table " + platform::utf8ToAnsi(table) + " into the database";
    const std::string name = storedName(table, shown);
    format::TableDefinition definition = definitionOf(table, name, shown);
    // A key column served from memory holds every value: its texts are taken as they are and
    // made cells by `makeKeyRows`, where the table is written. Other tables are read from the store.
    const std::vector<std::string>* served = keys_.servedValues(table);
    if (served && definition.columns.size() == 1) return {table, std::move(definition), {}, *served};
    keys_.storePendingOf({name});
    std::vector<std::vector<format::Cell>> rows = rowsOf(name, definition.columns.size(), shown);
    return {table, std::move(definition), std::move(rows), {}};
}

std::string CreatedTables::storedName(const std::string& table, const std::string& shown) const {
    StatementGuard found{
        store_.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", shown)};
    sqlite3_bind_text(found.statement, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    if (sqlite3_step(found.statement) != SQLITE_ROW) return table;
    return reinterpret_cast<const char*>(sqlite3_column_text(found.statement, 0));
}

format::TableDefinition CreatedTables::definitionOf(const std::string& table, const std::string& name,
                                             const std::string& shown) const {
    const auto refuse = [&](const std::string& reason) {
        throw change::tableWriteFailure(platform::utf8ToAnsi(name), fileName_, reason);
    };
    const std::optional<std::u16string> tableName = platform::utf16FromUtf8(name);
    if (!tableName) refuse("its name is not a text");

    format::TableDefinition definition;
    definition.name = name;
    StatementGuard columns{store_.prepare("SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid", shown)};
    sqlite3_bind_text(columns.statement, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    while (sqlite3_step(columns.statement) == SQLITE_ROW) {
        const std::string column = reinterpret_cast<const char*>(sqlite3_column_text(columns.statement, 0));
        const auto* declared = reinterpret_cast<const char*>(sqlite3_column_text(columns.statement, 1));
        const std::string type = platform::upperCase(declared ? declared : "");
        std::optional<format::ColumnDefinition> out = columnForFile(column, type, store_.fixedWidthOf(table, column));
        if (!out)
            refuse("its column " + platform::utf8ToAnsi(column) + " is of a type the file does not take (" + type + ")");
        if (sqlite3_column_int(columns.statement, 2) > 0)
            definition.indexes = {format::primaryKeyIndex(static_cast<int>(definition.columns.size()))};
        definition.columns.push_back(std::move(*out));
    }
    if (definition.columns.empty()) refuse("it has no columns");
    return definition;
}

std::vector<std::vector<format::Cell>> CreatedTables::rowsOf(const std::string& name, std::size_t columns,
                                                             const std::string& shown) const {
    std::vector<std::vector<format::Cell>> rows;
    StatementGuard all{store_.prepare("SELECT * FROM " + quoteName(name) + " ORDER BY rowid", shown)};
    while (sqlite3_step(all.statement) == SQLITE_ROW) {
        std::vector<format::Cell> row;
        for (std::size_t c = 0; c < columns; ++c) {
            const int i = static_cast<int>(c);
            switch (sqlite3_column_type(all.statement, i)) {
                case SQLITE_NULL:
                    row.emplace_back();
                    break;
                case SQLITE_INTEGER:
                    row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(all.statement, i)));
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(all.statement, i));
                    break;
                default:
                    row.push_back(
                        textCell(reinterpret_cast<const char*>(sqlite3_column_text(all.statement, i)), name, fileName_));
                    break;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void CreatedTables::TableForFile::makeKeyRows(const std::string& fileName) {
    rows.reserve(rows.size() + keyTexts.size());
    for (const std::string& utf8 : keyTexts) rows.push_back({textCell(utf8, name, fileName)});
    keyTexts.clear();
}

std::size_t CreatedTables::rowCountOf(const std::string& table) {
    if (const std::vector<std::string>* served = keys_.servedValues(table, true)) return served->size();
    keys_.storePendingOf({table});
    StatementGuard count{
        store_.prepare("SELECT count(*) FROM " + quoteName(table), "count the rows of " + platform::utf8ToAnsi(table))};
    return sqlite3_step(count.statement) == SQLITE_ROW ? static_cast<std::size_t>(sqlite3_column_int64(count.statement, 0))
                                                       : 0;
}

void CreatedTables::startWriting() {
    if (writing_.valid()) finishWriting();
    std::vector<TableForFile> tables;
    for (const std::string& table : createdForFile_)
        if (store_.tableExists(table)) tables.push_back(tableForFile(table));
    createdForFile_.clear();
    if (tables.empty()) return;
    for (const TableForFile& table : tables) writtenRows_[table.name] = table.rows.size() + table.keyTexts.size();
    // The writing moves the lock to the changed file; it ends before the lock is destroyed (the
    // future that waits for it is a later member).
    writing_ = platform::startBeside(
        [native = nativeFile_, shown = fileName_, tables = std::move(tables), &lock = fileLock_]() mutable {
            const auto start = std::chrono::steady_clock::now();
            Written written;
            for (TableForFile& table : tables) {
                table.makeKeyRows(shown);
                if (std::string warning = change::replaceTableInFile(native, shown, table.definition, table.rows, lock);
                    !warning.empty())
                    written.warnings.push_back(std::move(warning));
            }
            written.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            return written;
        });
}

void CreatedTables::addWritingWarning(const std::string& warning) {
    if (!warning.empty() &&
        std::find(writingWarnings_.begin(), writingWarnings_.end(), warning) == writingWarnings_.end())
        writingWarnings_.push_back(warning);
}

void CreatedTables::writeAll() {
    // The tables written (or their writing failed), the run no longer changes the file.
    struct Release {
        change::FileChangeLock& lock;
        ~Release() { lock.release(); }
    } release{fileLock_};
    finishWriting();
}

void CreatedTables::finishWriting() {
    if (writing_.valid()) {
        std::future<Written> started = std::move(writing_);
        const Written written = started.get();
        writingSeconds_ = written.seconds;
        for (const std::string& warning : written.warnings) addWritingWarning(warning);
    }
    // Rows added since the writing started (or a table created since) are written now.
    for (const auto& [table, rows] : writtenRows_)
        if (store_.tableExists(table) && rowCountOf(table) != rows) createdForFile_.insert(table);
    writtenRows_.clear();
    while (!createdForFile_.empty()) {
        const std::string table = *createdForFile_.begin();
        if (store_.tableExists(table)) {
            TableForFile prepared = tableForFile(table);
            prepared.makeKeyRows(fileName_);
            addWritingWarning(change::replaceTableInFile(nativeFile_, fileName_, prepared.definition, prepared.rows, fileLock_));
        }
        createdForFile_.erase(table);
    }
}

}  // namespace kolmar::jet::detail
