// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/change/changed_objects.h"

#ifndef _WIN32
// glib must come before libmdb's header, which includes it inside an extern "C" block.
#include <glib.h>
#include <mdbtools.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/ascii_text.h"

namespace kolmar::jet::change {

namespace {

constexpr const char* kPermissions = "MSysACEs";

// Each value with its kind, so that no two rows that differ read as one text.
std::string textOf(const std::vector<Value>& row) {
    std::string text;
    for (const Value& value : row) {
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            text += 'i' + std::to_string(*number);
        } else if (const auto* real = std::get_if<double>(&value)) {
            char digits[32];
            std::snprintf(digits, sizeof digits, "d%.17g", *real);
            text += digits;
        } else if (const auto* words = std::get_if<std::string>(&value)) {
            text += 's' + *words;
        } else {
            text += '-';
        }
        text += '\x1f';
    }
    return text;
}

std::size_t columnNamed(const std::vector<std::string>& columns, const char* name, const std::string& table) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (platform::equalsIgnoringCase(columns[i], name)) return i;
    throw std::string("its table " + table + " has no column " + name);
}

std::vector<std::string> columnNames(const format::FileTable& table) {
    std::vector<std::string> names;
    for (const format::ColumnDefinition& column : table.columns) names.push_back(column.name);
    return names;
}

// The rows of `table`, each under the object its column `objectColumn` names.
std::vector<ObjectRow> engineRows(file::JetFile& file, const format::FileTable& table, const char* objectColumn) {
    const std::size_t object = columnNamed(columnNames(table), objectColumn, table.name);
    std::vector<ObjectRow> rows;
    file.readRows(table, [&](std::vector<Value>& row) {
        const auto* id = std::get_if<std::int64_t>(&row.at(object));
        rows.push_back({id ? *id : 0, textOf(row)});
    });
    return rows;
}

#ifndef _WIN32
// A table as libmdb reads it: its column names and each row's values as libmdb gives them.
struct LibmdbRows {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

LibmdbRows libmdbRows(MdbHandle* mdb, const std::string& table) {
    MdbTableDef* definition = mdb_read_table_by_name(mdb, const_cast<gchar*>(table.c_str()), MDB_TABLE);
    if (!definition) throw std::string("libmdb finds no table " + table);
    LibmdbRows read;
    if (!mdb_read_columns(definition) || definition->num_cols < 1) {
        mdb_free_tabledef(definition);
        throw std::string("libmdb cannot read the columns of table " + table);
    }
    const std::size_t count = definition->num_cols;
    std::vector<std::vector<char>> values(count, std::vector<char>(MDB_BIND_SIZE));
    std::vector<int> lengths(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        read.columns.emplace_back(static_cast<MdbColumn*>(g_ptr_array_index(definition->columns, i))->name);
        mdb_bind_column(definition, static_cast<int>(i + 1), values[i].data(), &lengths[i]);
    }
    mdb_rewind_table(definition);
    while (mdb_fetch_row(definition)) {
        std::vector<std::string> row;
        for (std::size_t i = 0; i < count; ++i)
            row.emplace_back(values[i].data(), static_cast<std::size_t>(std::max(lengths[i], 0)));
        read.rows.push_back(std::move(row));
    }
    mdb_free_tabledef(definition);
    return read;
}

std::int64_t numberOf(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

std::vector<ObjectRow> libmdbObjectRows(const LibmdbRows& read, const char* objectColumn, const std::string& table) {
    const std::size_t object = columnNamed(read.columns, objectColumn, table);
    std::vector<ObjectRow> rows;
    for (const std::vector<std::string>& row : read.rows) {
        std::string text;
        for (const std::string& value : row) text += value + '\x1f';
        rows.push_back({numberOf(row[object]), std::move(text)});
    }
    return rows;
}

#endif

std::vector<ObjectRow> sorted(std::vector<ObjectRow> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace

ChangedObjects objectsByEngine(file::JetFile& file, const std::string& table, bool withValues) {
    ChangedObjects objects;
    std::optional<format::FileTable> permissions;
    for (const format::CatalogEntry& entry : file.catalogEntries()) {
        if (!entry.isTable()) continue;
        if (entry.name == kPermissions) permissions = file.tableOf(entry);
        if (!entry.isSystemOrHidden() && platform::equalsIgnoringCase(entry.name, table)) {
            objects.table = entry.id;
            objects.tableName = entry.name;
        }
    }
    if (!permissions) throw std::string("the engine's reader finds no table ") + kPermissions;
    objects.catalog = engineRows(file, file.catalog(), "Id");
    objects.permissions = engineRows(file, *permissions, "ObjectId");
    if (const format::FileTable* found = withValues ? file.findTable(table) : nullptr) {
        file.readRows(*found, [&objects](std::vector<Value>& row) {
            const auto* text = std::get_if<std::string>(&row.at(0));
            objects.values.push_back(text ? *text : std::string());
        });
        std::sort(objects.values.begin(), objects.values.end());
    }
    return objects;
}

#ifndef _WIN32
ChangedObjects objectsByLibmdb(const std::string& nativeFile, const std::string& table, bool withValues) {
    MdbHandle* mdb = mdb_open(nativeFile.c_str(), MDB_NOFLAGS);
    if (!mdb) throw std::string("libmdb cannot open it");
    struct Close {
        MdbHandle* mdb;
        ~Close() { mdb_close(mdb); }
    } close{mdb};
    if (!mdb_read_catalog(mdb, MDB_TABLE)) throw std::string("libmdb cannot read its catalog");

    ChangedObjects objects;
    const LibmdbRows catalog = libmdbRows(mdb, "MSysObjects");
    objects.catalog = libmdbObjectRows(catalog, "Id", "MSysObjects");
    const std::size_t name = columnNamed(catalog.columns, "Name", "MSysObjects");
    const std::size_t type = columnNamed(catalog.columns, "Type", "MSysObjects");
    const std::size_t flags = columnNamed(catalog.columns, "Flags", "MSysObjects");
    for (std::size_t i = 0; i < catalog.rows.size(); ++i) {
        const std::vector<std::string>& row = catalog.rows[i];
        format::CatalogEntry entry;
        entry.type = numberOf(row[type]);
        entry.flags = static_cast<std::uint32_t>(numberOf(row[flags]));
        if (entry.isTable() && !entry.isSystemOrHidden() && platform::equalsIgnoringCase(row[name], table)) {
            objects.table = objects.catalog[i].object;
            objects.tableName = row[name];
        }
    }
    objects.permissions = libmdbObjectRows(libmdbRows(mdb, kPermissions), "ObjectId", kPermissions);
    if (withValues && objects.table) {
        for (const std::vector<std::string>& row : libmdbRows(mdb, objects.tableName).rows) objects.values.push_back(row.at(0));
        std::sort(objects.values.begin(), objects.values.end());
    }
    return objects;
}

#endif

std::string wrongInChange(const ChangedObjects& before, const ChangedObjects& after, const std::string& table,
                          const std::vector<std::string>& expected, const std::string& reader) {
    if (!after.table) return reader + " finds no table " + table + " in the new file";
    const std::int64_t id = *after.table;
    const auto ofOthers = [&](const std::vector<ObjectRow>& rows) {
        std::vector<ObjectRow> kept;
        for (const ObjectRow& row : rows)
            if (row.object != id && (!before.table || row.object != *before.table)) kept.push_back(row);
        return sorted(std::move(kept));
    };
    const auto ofTable = [&](const std::vector<ObjectRow>& rows, std::int64_t object) {
        std::vector<ObjectRow> kept;
        for (const ObjectRow& row : rows)
            if (row.object == object) kept.push_back(row);
        return sorted(std::move(kept));
    };
    const std::string catalog = "the new file's catalog MSysObjects, as " + reader + " reads it, ";
    const std::string permissions = "the new file's permissions MSysACEs, as " + reader + " reads them, ";
    if (ofOthers(before.catalog) != ofOthers(after.catalog))
        return catalog + "differs from the old file's in objects other than table " + table;
    if (ofTable(after.catalog, id).size() != 1 || after.tableName != table)
        return catalog + "does not hold one row for table " + table;
    if (ofOthers(before.permissions) != ofOthers(after.permissions))
        return permissions + "differ from the old file's in objects other than table " + table;
    const std::vector<ObjectRow> granted = ofTable(after.permissions, id);
    if (before.table == after.table && granted != ofTable(before.permissions, id))
        return permissions + "do not keep those of table " + table;
    if (granted.empty()) return permissions + "give table " + table + " none";
    if (after.values != expected) return reader + " reads other rows from the new file's table " + table;
    return {};
}

}  // namespace kolmar::jet::change
