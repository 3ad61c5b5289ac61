// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/held_table_module.h"

#include <sqlite3.h>

#include <cmath>
#include <new>

#include "jet/store/held_rows.h"
#include "jet/store/sql_text.h"

namespace kolmar::jet::detail {

namespace {

struct HeldTable {
    sqlite3_vtab base{};  // first, as SQLite expects
    HeldTables* registry = nullptr;
    std::shared_ptr<const HeldRows> rows;
};

// How a cursor walks the table (the plan's number).
enum Plan : int { kScan = 0, kByRowId = 1, kByColumn = 2 };  // kByColumn + column index

struct HeldCursor {
    sqlite3_vtab_cursor base{};
    const HeldRows* rows = nullptr;
    // Either every row from `row` on, or the rows listed from `listed` to `listedEnd`.
    bool walkingList = false;
    std::size_t row = 0;
    const std::uint32_t* listed = nullptr;
    const std::uint32_t* listedEnd = nullptr;
    std::uint32_t single = 0;

    std::size_t current() const { return walkingList ? *listed : row; }
    bool atEnd() const { return walkingList ? listed == listedEnd : row >= rows->rowCount(); }
};

HeldTable* heldTable(sqlite3_vtab* table) { return reinterpret_cast<HeldTable*>(table); }
HeldCursor* heldCursor(sqlite3_vtab_cursor* cursor) { return reinterpret_cast<HeldCursor*>(cursor); }

int connectTable(sqlite3* db, void* registry, int argc, const char* const* argv, sqlite3_vtab** result,
                 char** error) {
    auto* tables = static_cast<HeldTables*>(registry);
    std::shared_ptr<const HeldRows> rows = argc >= 3 ? tables->find(argv[2]) : nullptr;
    if (!rows) {
        *error = sqlite3_mprintf("the rows of table %s are not held", argc >= 3 ? argv[2] : "?");
        return SQLITE_ERROR;
    }
    const std::string declaration = "CREATE TABLE x" + rows->declaration(false);
    const int rc = sqlite3_declare_vtab(db, declaration.c_str());
    if (rc != SQLITE_OK) return rc;
    auto* table = new (std::nothrow) HeldTable;
    if (!table) return SQLITE_NOMEM;
    table->registry = tables;
    table->rows = std::move(rows);
    *result = &table->base;
    return SQLITE_OK;
}

int disconnectTable(sqlite3_vtab* table) {
    delete heldTable(table);
    return SQLITE_OK;
}

int destroyTable(sqlite3_vtab* table) {
    HeldTable* held = heldTable(table);
    held->registry->erase(held->rows->name(), held->rows.get());
    delete held;
    return SQLITE_OK;
}

int bestIndex(sqlite3_vtab* table, sqlite3_index_info* info) {
    const HeldRows& rows = *heldTable(table)->rows;
    int chosen = -1;
    int plan = kScan;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (!constraint.usable || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        if (constraint.iColumn == -1) {
            chosen = i;
            plan = kByRowId;
            break;
        }
        if (plan == kScan && constraint.iColumn >= 0 &&
            rows.integersOnly(static_cast<std::size_t>(constraint.iColumn))) {
            chosen = i;
            plan = kByColumn + constraint.iColumn;
        }
    }
    const double count = static_cast<double>(rows.rowCount());
    info->idxNum = plan;
    if (chosen >= 0) {
        // SQLite still tests the condition on each row given: a value that is not an integer
        // has the cursor give every row.
        info->aConstraintUsage[chosen].argvIndex = 1;
        info->aConstraintUsage[chosen].omit = 0;
        const double lookup = std::log2(count + 2.0);
        info->estimatedCost = plan == kByRowId ? lookup : lookup + 4.0;
        info->estimatedRows = plan == kByRowId ? 1 : 4;
        if (plan == kByRowId) info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
    } else {
        info->estimatedCost = count + 1.0;
        info->estimatedRows = static_cast<sqlite3_int64>(count);
    }
    // Every plan gives its rows in stored order, which is the order of row ids.
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == -1 && !info->aOrderBy[0].desc)
        info->orderByConsumed = 1;
    return SQLITE_OK;
}

int openCursor(sqlite3_vtab* table, sqlite3_vtab_cursor** result) {
    auto* cursor = new (std::nothrow) HeldCursor;
    if (!cursor) return SQLITE_NOMEM;
    cursor->rows = heldTable(table)->rows.get();
    *result = &cursor->base;
    return SQLITE_OK;
}

int closeCursor(sqlite3_vtab_cursor* cursor) {
    delete heldCursor(cursor);
    return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor* base, int plan, const char*, int argc, sqlite3_value** argv) {
    HeldCursor& cursor = *heldCursor(base);
    cursor.walkingList = false;
    cursor.row = 0;
    if (plan == kScan || argc < 1 || sqlite3_value_type(argv[0]) != SQLITE_INTEGER) return SQLITE_OK;
    const sqlite3_int64 key = sqlite3_value_int64(argv[0]);
    cursor.walkingList = true;
    if (plan == kByRowId) {
        const bool present = key >= 1 && static_cast<std::uint64_t>(key) <= cursor.rows->rowCount();
        cursor.single = present ? static_cast<std::uint32_t>(key - 1) : 0;
        cursor.listed = &cursor.single;
        cursor.listedEnd = present ? cursor.listed + 1 : cursor.listed;
        return SQLITE_OK;
    }
    const auto [first, last] = cursor.rows->rowsWith(static_cast<std::size_t>(plan - kByColumn), key);
    cursor.listed = first;
    cursor.listedEnd = last;
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* base) {
    HeldCursor& cursor = *heldCursor(base);
    if (cursor.walkingList) {
        ++cursor.listed;
    } else {
        ++cursor.row;
    }
    return SQLITE_OK;
}

int atEnd(sqlite3_vtab_cursor* base) { return heldCursor(base)->atEnd() ? 1 : 0; }

int column(sqlite3_vtab_cursor* base, sqlite3_context* context, int index) {
    const HeldCursor& cursor = *heldCursor(base);
    const std::size_t row = cursor.current();
    const auto c = static_cast<std::size_t>(index);
    switch (cursor.rows->kind(row, c)) {
        case HeldRows::Kind::Integer:
            sqlite3_result_int64(context, cursor.rows->integer(row, c));
            break;
        case HeldRows::Kind::Real:
            sqlite3_result_double(context, cursor.rows->real(row, c));
            break;
        case HeldRows::Kind::Text: {
            // The rows outlive every statement that reads them.
            const std::string_view text = cursor.rows->text(row, c);
            sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            break;
        }
        case HeldRows::Kind::TerminatedText:
            // Given without its length, the text is known to SQLite as zero-terminated, and it
            // need not copy it to terminate it for a reader.
            sqlite3_result_text(context, cursor.rows->text(row, c).data(), -1, SQLITE_STATIC);
            break;
        case HeldRows::Kind::Null:
            sqlite3_result_null(context);
            break;
    }
    return SQLITE_OK;
}

int rowId(sqlite3_vtab_cursor* base, sqlite3_int64* result) {
    *result = static_cast<sqlite3_int64>(heldCursor(base)->current()) + 1;
    return SQLITE_OK;
}

sqlite3_module makeModule() {
    sqlite3_module module{};
    module.iVersion = 1;
    module.xCreate = connectTable;
    module.xConnect = connectTable;
    module.xBestIndex = bestIndex;
    module.xDisconnect = disconnectTable;
    module.xDestroy = destroyTable;
    module.xOpen = openCursor;
    module.xClose = closeCursor;
    module.xFilter = filter;
    module.xNext = next;
    module.xEof = atEnd;
    module.xColumn = column;
    module.xRowid = rowId;
    return module;
}

const sqlite3_module kHeldModule = makeModule();

}  // namespace

std::string HeldTables::createStatement(const std::string& name) {
    return "CREATE VIRTUAL TABLE " + quoteName(name) + " USING " + kModule;
}

int HeldTables::registerModule(sqlite3* db) {
    return sqlite3_create_module_v2(db, kModule, &kHeldModule, this, nullptr);
}

void HeldTables::put(std::shared_ptr<const HeldRows> rows) {
    const std::string key = lowerCase(rows->name());
    tables_[key] = std::move(rows);
}

std::shared_ptr<const HeldRows> HeldTables::find(const std::string& name) const {
    auto found = tables_.find(lowerCase(name));
    return found == tables_.end() ? nullptr : found->second;
}

void HeldTables::erase(const std::string& name, const HeldRows* rows) {
    auto found = tables_.find(lowerCase(name));
    if (found != tables_.end() && found->second.get() == rows) tables_.erase(found);
}

}  // namespace kolmar::jet::detail
