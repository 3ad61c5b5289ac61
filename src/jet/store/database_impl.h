// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The inside of a database connection (Database::Impl): the working store and its statements,
// the tables of the file loaded into it, the key columns served from memory, the fetching of
// query rows and the tables created for the file, each a part of its own.

#include <memory>
#include <string>

#include "jet/file/jet_file.h"
#include "jet/store/created_tables.h"
#include "jet/store/database.h"
#include "jet/store/file_tables.h"
#include "jet/store/key_columns.h"
#include "jet/store/query_fetch.h"
#include "jet/store/working_store.h"

namespace kolmar::jet {

struct Database::Impl {
    // Without a file, every table of the store comes from putTable.
    Impl(std::unique_ptr<file::JetFile> file, detail::OpenedFile opened)
        : store(file ? file->languageId() : 1033),
          fileTables(store, std::move(file)),
          keys(store, fileTables),
          fetch(store),
          created(store, keys, std::move(opened)) {}

    // Declared before the parts that use it, so that it goes after them.
    detail::WorkingStore store;
    detail::FileTables fileTables;
    detail::KeyColumns keys;
    detail::QueryFetch fetch;
    detail::CreatedTables created;

    // Before a command or a new table: the statements prepared so far and the key columns that
    // use them go.
    void clearStatements() {
        keys.clear();
        store.clearStatements();
    }

    // A table of the store (any letter case) replaced, created or dropped: no longer read from
    // the file, and without the fixed widths of the table it replaces.
    void settle(const std::string& table) {
        fileTables.settle(table);
        store.forgetFixedWidths(table);
    }
};

}  // namespace kolmar::jet
