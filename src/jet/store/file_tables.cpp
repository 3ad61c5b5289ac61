// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/file_tables.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>

#include "platform/code_page.h"
#include "platform/parallel_work.h"
#include "platform/side_by_side.h"

namespace kolmar::jet::detail {

namespace {

constexpr std::size_t kBatchRows = 64;
constexpr std::size_t kParameterLimit = 999;  // the least any SQLite allows

// "INSERT INTO table VALUES (?, ?), (?, ?)" for `rows` rows of `columns` values.
std::string insertStatement(const std::string& utf8Table, std::size_t columns, std::size_t rows) {
    std::string sql = "INSERT INTO " + quoteName(utf8Table) + " VALUES ";
    for (std::size_t r = 0; r < rows; ++r) {
        sql += r ? ", (" : "(";
        for (std::size_t c = 0; c < columns; ++c) sql += c ? ", ?" : "?";
        sql += ")";
    }
    return sql;
}

// Binds a value that stays in place until the statement has run.
void bindValue(sqlite3_stmt* statement, int slot, const Value& value) {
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

}  // namespace

FileTables::FileTables(WorkingStore& store, std::unique_ptr<file::JetFile> file)
    : store_(store), file_(std::move(file)) {}

void FileTables::settle(const std::string& name) { settled_.insert(lowerCase(name)); }

void FileTables::loadNamed(const std::vector<std::string>& names, bool forChange) {
    if (!file_) return;
    std::vector<const format::FileTable*> unread;
    for (const std::string& name : names) {
        if (settled_.count(lowerCase(name))) {
            if (forChange) copyHeldIntoStore(lowerCase(name));
            continue;
        }
        const format::FileTable* table = file_->findTable(name);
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

std::vector<FileTables::TableRead> FileTables::readTables(const std::vector<const format::FileTable*>& tables) const {
    std::vector<Piece> pieces = piecesOf(tables);
    readPieces(tables, pieces);
    return joinPieces(tables.size(), pieces);
}

std::vector<FileTables::Piece> FileTables::piecesOf(const std::vector<const format::FileTable*>& tables) {
    std::vector<Piece> pieces;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const std::size_t pages = tables[t]->dataPages.size();
        const std::size_t count = std::max<std::size_t>(1, (pages + kPagesPerPiece - 1) / kPagesPerPiece);
        for (std::size_t k = 0; k < count; ++k)
            pieces.push_back({t, k * pages / count, (k + 1) * pages / count, {}, {}});
    }
    return pieces;
}

void FileTables::readPieces(const std::vector<const format::FileTable*>& tables, std::vector<Piece>& pieces) const {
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
    const std::size_t cores = platform::machineCores();
    std::vector<std::future<void>> helpers;
    while (helpers.size() + 1 < std::min(cores, pieces.size())) helpers.push_back(platform::startBeside(readRemaining));
    readRemaining();
    for (std::future<void>& helper : helpers) helper.get();
}

std::vector<FileTables::TableRead> FileTables::joinPieces(std::size_t tableCount, std::vector<Piece>& pieces) {
    // The pieces of a table are joined in its first one, given room for all their rows at once.
    std::vector<std::size_t> rowsOf(tableCount), textBytesOf(tableCount);
    for (const Piece& piece : pieces) {
        if (!piece.rows) continue;
        rowsOf[piece.table] += piece.rows->rowCount();
        textBytesOf[piece.table] += piece.rows->textBytes();
    }
    std::vector<TableRead> read(tableCount);
    std::vector<std::shared_ptr<HeldRows>> joined(tableCount);
    for (Piece& piece : pieces) {
        TableRead& table = read[piece.table];
        if (table.error) continue;
        try {
            if (piece.error) std::rethrow_exception(piece.error);
            if (!joined[piece.table]) {
                joined[piece.table] = std::move(piece.rows);
                joined[piece.table]->reserve(rowsOf[piece.table], textBytesOf[piece.table]);
            } else {
                joined[piece.table]->appendRows(*piece.rows);
            }
        } catch (...) {
            table.error = std::current_exception();
        }
    }
    for (std::size_t t = 0; t < tableCount; ++t)
        if (!read[t].error) read[t].rows = std::move(joined[t]);
    return read;
}

void FileTables::loadTable(const format::FileTable& table, std::shared_ptr<const HeldRows> rows,
                               bool forChange) {
    const std::string shown = "load table " + platform::utf8ToAnsi(table.name);
    settled_.insert(lowerCase(table.name));
    if (forChange) {
        fillTable(*rows, shown);
        return;
    }
    store_.held().put(rows);
    try {
        store_.run(HeldTables::createStatement(table.name), shown);
    } catch (...) {
        store_.held().erase(rows->name(), rows.get());
        settled_.erase(lowerCase(table.name));
        throw;
    }
}

std::shared_ptr<HeldRows> FileTables::readHeldRows(const format::FileTable& table, std::size_t firstPage,
                                                               std::size_t endPage) const {
    using FileType = format::JetType;
    std::vector<HeldRows::StoreColumn> columns;
    for (const format::ColumnDefinition& column : table.columns) {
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
    const bool mayBeKey = !table.columns.empty() && (firstType == FileType::Byte || firstType == FileType::Integer ||
                                                     firstType == FileType::Long);
    auto rows = std::make_shared<HeldRows>(table.name, std::move(columns), mayBeKey);
    file_->readRows(table, firstPage, endPage, [&rows](std::vector<Value>& row) { rows->append(row); });
    return rows;
}

void FileTables::copyHeldIntoStore(const std::string& key) {
    std::shared_ptr<const HeldRows> rows = store_.held().find(key);
    if (!rows) return;
    const std::string shown = "load table " + platform::utf8ToAnsi(rows->name());
    store_.run("DROP TABLE " + quoteName(rows->name()), shown);
    fillTable(*rows, shown);
}

void FileTables::fillTable(const HeldRows& rows, const std::string& shown) {
    const bool keyAsRowId = rows.firstColumnIsKey();
    try {
        store_.run("CREATE TABLE " + quoteName(rows.name()) + " " + rows.declaration(keyAsRowId), shown);
        store_.exec("BEGIN");
        // Rows go in by batches, one statement for many rows: a statement of its own for
        // each row would cost more than the row itself.
        const std::size_t columns = rows.columnCount();
        const std::size_t batchRows = std::clamp<std::size_t>(kParameterLimit / columns, 1, kBatchRows);
        StatementGuard batchInsert{store_.prepare(insertStatement(rows.name(), columns, batchRows), shown)};
        std::vector<std::vector<Value>> batch(batchRows, std::vector<Value>(columns));
        std::size_t pending = 0;
        const auto insertBatch = [&](sqlite3_stmt* statement) {
            int slot = 1;
            for (std::size_t r = 0; r < pending; ++r)
                for (const Value& value : batch[r]) bindValue(statement, slot++, value);
            if (sqlite3_step(statement) != SQLITE_DONE) store_.fail(shown);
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
            StatementGuard lastInsert{store_.prepare(insertStatement(rows.name(), columns, pending), shown)};
            insertBatch(lastInsert.statement);
        }
        store_.exec("COMMIT");
    } catch (...) {
        discardTable(rows.name());
        throw;
    }
}

void FileTables::discardTable(const std::string& utf8Name) {
    store_.rollback();
    sqlite3_exec(store_.db(), ("DROP TABLE IF EXISTS " + quoteName(utf8Name)).c_str(), nullptr, nullptr, nullptr);
    settled_.erase(lowerCase(utf8Name));
}

}  // namespace kolmar::jet::detail
