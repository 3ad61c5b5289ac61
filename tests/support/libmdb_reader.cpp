// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/libmdb_reader.h"

#include <mdbtools.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace kolmar::jet::test {

namespace {

constexpr std::size_t kBindSize = 1 << 20;  // room for long memo texts

struct Handle {
    MdbHandle* mdb = nullptr;
    explicit Handle(const std::filesystem::path& file) {
        mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
        if (!mdb) throw std::runtime_error("libmdb cannot open " + file.string());
        mdb_set_bind_size(mdb, kBindSize);
        mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    }
    ~Handle() { mdb_close(mdb); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

}  // namespace

LibmdbFileInfo libmdbFileInfo(const std::filesystem::path& file) {
    Handle handle(file);
    LibmdbFileInfo info;
    info.jetVersion = handle.mdb->f->jet_version;
    info.languageId = handle.mdb->f->lang_id;
    info.codePage = handle.mdb->f->code_page;
    info.databaseKey = handle.mdb->f->db_key;
    return info;
}

std::vector<std::string> libmdbTables(const std::filesystem::path& file, bool system) {
    Handle handle(file);
    if (!mdb_read_catalog(handle.mdb, MDB_TABLE)) throw std::runtime_error("libmdb cannot read the catalog");
    std::vector<std::string> names;
    for (unsigned i = 0; i < handle.mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(handle.mdb->catalog, i));
        if (entry->object_type != MDB_TABLE) continue;
        if (!system && mdb_is_system_table(entry)) continue;
        names.push_back(entry->object_name);
    }
    return names;
}

LibmdbTable readWithLibmdb(const std::filesystem::path& file, const std::string& tableName) {
    Handle handle(file);
    if (!mdb_read_catalog(handle.mdb, MDB_TABLE)) throw std::runtime_error("libmdb cannot read the catalog");
    std::string name = tableName;
    MdbTableDef* table = mdb_read_table_by_name(handle.mdb, name.data(), MDB_TABLE);
    if (!table) throw std::runtime_error("libmdb finds no table " + tableName);
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> owner(table, mdb_free_tabledef);
    mdb_read_columns(table);
    mdb_read_indices(table);

    LibmdbTable result;
    result.rowCount = table->num_rows;
    std::vector<std::vector<char>> buffers(table->num_cols, std::vector<char>(kBindSize));
    std::vector<int> lengths(table->num_cols, 0);
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        result.columns.push_back({column->name, column->col_type, column->col_size});
        mdb_bind_column(table, static_cast<int>(i + 1), buffers[i].data(), &lengths[i]);
    }
    for (unsigned i = 0; i < table->num_idxs; ++i) {
        auto* index = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
        LibmdbIndex info;
        info.name = index->name;
        info.type = index->index_type;
        info.flags = index->flags;
        info.rootPage = index->first_pg;
        for (unsigned k = 0; k < index->num_keys; ++k) {
            info.columns.push_back(result.columns.at(index->key_col_num[k] - 1).name);
        }
        result.indexes.push_back(info);
    }

    mdb_rewind_table(table);
    while (mdb_fetch_row(table)) {
        std::vector<Value> row;
        for (unsigned i = 0; i < table->num_cols; ++i) {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            std::string text(buffers[i].data(), static_cast<std::size_t>(lengths[i]));
            switch (column->col_type) {
                case MDB_BOOL:
                    row.emplace_back(static_cast<std::int64_t>(text == "1" ? 1 : 0));
                    break;
                case MDB_BYTE:
                case MDB_INT:
                case MDB_LONGINT:
                    if (lengths[i] == 0) row.emplace_back(std::monostate{});
                    else row.emplace_back(static_cast<std::int64_t>(std::stoll(text)));
                    break;
                case MDB_DOUBLE:
                    if (column->cur_value_len == 0) row.emplace_back(std::monostate{});
                    else row.emplace_back(mdb_get_double(handle.mdb->pg_buf, column->cur_value_start));
                    break;
                default:
                    if (lengths[i] == 0) row.emplace_back(std::monostate{});
                    else row.emplace_back(text);
            }
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

CommandResult runCommand(const std::string& commandLine) {
    CommandResult result;
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (!pipe) return result;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string quoted(const std::filesystem::path& path) {
    std::string out = "'";
    for (char c : path.string()) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

}  // namespace kolmar::jet::test
