// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/database_impl.h"

#include <algorithm>
#include <chrono>

#include "jet/create/jet_writer.h"
#include "platform/code_page.h"
#include "platform/side_by_side.h"
#include "platform/unicode_text.h"

namespace kolmar::jet {

using detail::lowerCase;
using detail::quoteName;
using detail::StatementGuard;

namespace {

// A text of the working store as a cell of the file; a failure names the table and the file.
format::Cell textCell(std::string_view utf8, const std::string& table, const std::string& fileName) {
    std::optional<std::u16string> text = platform::utf16FromUtf8(utf8);
    if (!text) throw detail::tableWriteFailure(platform::utf8ToAnsi(table), fileName, "a value is not a text");
    return std::move(*text);
}

}  // namespace

// A table that a command created, written into the database file: its columns as the command
// declared them (texts of their width, char(n) as a fixed-width text of n, integers as Long,
// numbers as Double), its primary key, and its rows in the order they were added.
Database::Impl::TableForFile Database::Impl::tableForFile(const std::string& table) {
    const std::string shown = "write table " + platform::utf8ToAnsi(table) + " into the database";
    std::string name = table;
    {
        StatementGuard found{prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", shown)};
        sqlite3_bind_text(found.statement, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
        if (sqlite3_step(found.statement) == SQLITE_ROW)
            name = reinterpret_cast<const char*>(sqlite3_column_text(found.statement, 0));
    }
    const auto refuse = [&](const std::string& reason) {
        throw detail::tableWriteFailure(platform::utf8ToAnsi(name), fileName, reason);
    };
    const std::optional<std::u16string> tableName = platform::utf16FromUtf8(name);
    if (!tableName) refuse("its name is not a text");

    format::TableDefinition definition;
    definition.name = name;
    StatementGuard columns{prepare("SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid", shown)};
    sqlite3_bind_text(columns.statement, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    std::vector<bool> isText;
    while (sqlite3_step(columns.statement) == SQLITE_ROW) {
        const std::string column = reinterpret_cast<const char*>(sqlite3_column_text(columns.statement, 0));
        const auto* declared = reinterpret_cast<const char*>(sqlite3_column_text(columns.statement, 1));
        const std::string type = platform::upperCase(declared ? declared : "");
        format::ColumnDefinition out;
        out.name = column;
        if (type.rfind("TEXT", 0) == 0) {
            const int width = fixedWidthOf(table, column);
            out.type = format::JetType::Text;
            out.length = static_cast<std::uint16_t>(2 * (width > 0 ? width : 255));
            out.fixed = width > 0;  // char(n): as Jet stores it, fixed-width, padded with blanks
            out.sortOrder = format::kGeneralSortOrder;
        } else if (type.rfind("INT", 0) == 0) {
            out.type = format::JetType::Long;
            out.length = format::fixedSize(out.type);
        } else if (type == "REAL" || type == "DOUBLE" || type == "FLOAT") {
            out.type = format::JetType::Double;
            out.length = format::fixedSize(out.type);
        } else {
            refuse("its column " + platform::utf8ToAnsi(column) + " is of a type the file does not take (" + type + ")");
        }
        isText.push_back(out.type == format::JetType::Text);
        if (sqlite3_column_int(columns.statement, 2) > 0) {
            format::IndexDefinition key;
            // The name Access gives a primary key it makes (the Jet Database Engine Programmer's
            // Guide, chapter 3, "Adding a Primary Key Index with SQL DDL").
            key.name = "PrimaryKey";
            key.columns = {static_cast<int>(definition.columns.size())};
            key.flags = format::kWrittenByJet4 | format::kUnique | format::kRequired;
            key.primaryKey = true;
            definition.indexes = {key};
        }
        definition.columns.push_back(std::move(out));
    }
    if (definition.columns.empty()) refuse("it has no columns");

    // A key column served from memory holds every value: its texts are taken as they are and
    // made cells by `makeKeyRows`, where the table is written. Other tables are read from the store.
    std::vector<std::vector<format::Cell>> rows;
    const KeyColumn* served = nullptr;
    for (const auto& [key, entry] : keyColumns)
        if (entry.values && lowerCase(entry.table) == table) served = &entry;
    if (served && definition.columns.size() == 1) {
        return {table, std::move(definition), {}, served->values->values()};
    } else {
        storePendingOf({name});
        StatementGuard all{prepare("SELECT * FROM " + quoteName(name) + " ORDER BY rowid", shown)};
        while (sqlite3_step(all.statement) == SQLITE_ROW) {
            std::vector<format::Cell> row;
            for (std::size_t c = 0; c < definition.columns.size(); ++c) {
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
                        row.push_back(textCell(reinterpret_cast<const char*>(sqlite3_column_text(all.statement, i)), name, fileName));
                        break;
                }
            }
            rows.push_back(std::move(row));
        }
    }
    return {table, std::move(definition), std::move(rows), {}};
}

void Database::Impl::TableForFile::makeKeyRows(const std::string& fileName) {
    rows.reserve(rows.size() + keyTexts.size());
    for (const std::string& utf8 : keyTexts) rows.push_back({textCell(utf8, name, fileName)});
    keyTexts.clear();
}

void Database::Impl::checkTableFits(const std::string& table) {
    detail::checkTableFits(nativeFile, fileName, tableForFile(table).definition);
}

std::size_t Database::Impl::rowCountOf(const std::string& table) {
    for (const auto& [key, entry] : keyColumns)
        if (entry.values && lowerCase(entry.table) == table && tableColumnCount(entry.table) == 1)
            return entry.values->values().size();
    storePendingOf({table});
    StatementGuard count{prepare("SELECT count(*) FROM " + quoteName(table), "count the rows of " + platform::utf8ToAnsi(table))};
    return sqlite3_step(count.statement) == SQLITE_ROW ? static_cast<std::size_t>(sqlite3_column_int64(count.statement, 0)) : 0;
}

void Database::Impl::startWriting() {
    if (writing.valid()) finishWriting();
    std::vector<TableForFile> tables;
    for (const std::string& table : createdForFile)
        if (tableExists(table)) tables.push_back(tableForFile(table));
    createdForFile.clear();
    if (tables.empty()) return;
    for (const TableForFile& table : tables) writtenRows[table.name] = table.rows.size() + table.keyTexts.size();
    // The writing moves the lock to the changed file; it ends before the lock is destroyed (the
    // future that waits for it is a later member).
    writing = platform::startBeside([native = nativeFile, shown = fileName, tables = std::move(tables), &lock = fileLock]() mutable {
        const auto start = std::chrono::steady_clock::now();
        Written written;
        for (TableForFile& table : tables) {
            table.makeKeyRows(shown);
            if (std::string warning = detail::replaceTableInFile(native, shown, table.definition, table.rows, lock);
                !warning.empty())
                written.warnings.push_back(std::move(warning));
        }
        written.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return written;
    });
}

void Database::Impl::addWritingWarning(const std::string& warning) {
    if (!warning.empty() && std::find(writingWarnings.begin(), writingWarnings.end(), warning) == writingWarnings.end())
        writingWarnings.push_back(warning);
}

void Database::Impl::finishWriting() {
    if (writing.valid()) {
        std::future<Written> started = std::move(writing);
        const Written written = started.get();
        writingSeconds = written.seconds;
        for (const std::string& warning : written.warnings) addWritingWarning(warning);
    }
    // Rows added since the writing started (or a table created since) are written now.
    for (const auto& [table, rows] : writtenRows)
        if (tableExists(table) && rowCountOf(table) != rows) createdForFile.insert(table);
    writtenRows.clear();
    while (!createdForFile.empty()) {
        const std::string table = *createdForFile.begin();
        if (tableExists(table)) {
            TableForFile prepared = tableForFile(table);
            prepared.makeKeyRows(fileName);
            addWritingWarning(detail::replaceTableInFile(nativeFile, fileName, prepared.definition, prepared.rows, fileLock));
        }
        createdForFile.erase(table);
    }
}

}  // namespace kolmar::jet
