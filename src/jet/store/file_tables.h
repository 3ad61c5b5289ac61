// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tables of the database file in the working store: loaded once, when a statement first
// names them, decoded side by side, held in memory and read in place (held_table_module.h), or
// copied into ordinary tables of the store when a statement may change them.

#include <cstddef>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "jet/file/jet_file.h"
#include "jet/store/held_rows.h"
#include "jet/store/working_store.h"

namespace kolmar::jet::detail {

class FileTables {
public:
    // Without a file (a store whose tables all come from putTable) nothing is loaded.
    FileTables(WorkingStore& store, std::unique_ptr<file::JetFile> file);

    // The file, or null.
    const file::JetFile* file() const { return file_.get(); }

    // Loads, once, each table of the file that one of the names names. A table is held in
    // memory and read in place, unless `forChange`: a statement may change the tables named,
    // which are then ordinary tables of the store (a held table named becomes one).
    void loadNamed(const std::vector<std::string>& names, bool forChange = false);

    // The table of this name (any letter case) is no longer read from the file: put, created
    // or dropped.
    void settle(const std::string& name);

private:
    struct TableRead {
        std::shared_ptr<const HeldRows> rows;
        std::exception_ptr error;
    };

    // A table's data pages are read in pieces of about this many pages, side by side.
    static constexpr std::size_t kPagesPerPiece = 256;

    // Reads the tables in pieces of their pages, on as many threads as the machine has cores
    // for, the largest pieces first; each table's pieces join in page order, and the first
    // piece (in page order) that could not be read gives the table's error.
    std::vector<TableRead> readTables(const std::vector<const format::FileTable*>& tables) const;

    // Some of a table's data pages, [firstPage, endPage), read on their own.
    struct Piece {
        std::size_t table, firstPage, endPage;
        std::shared_ptr<HeldRows> rows;
        std::exception_ptr error;
    };
    static std::vector<Piece> piecesOf(const std::vector<const format::FileTable*>& tables);
    // Reads the pieces side by side, the largest first.
    void readPieces(const std::vector<const format::FileTable*>& tables, std::vector<Piece>& pieces) const;
    // Each table's pieces joined in page order; the first that could not be read gives its error.
    static std::vector<TableRead> joinPieces(std::size_t tableCount, std::vector<Piece>& pieces);

    void loadTable(const format::FileTable& table, std::shared_ptr<const HeldRows> rows, bool forChange);

    // The rows of a file table with the column types of the store.
    std::shared_ptr<HeldRows> readHeldRows(const format::FileTable& table, std::size_t firstPage,
                                           std::size_t endPage) const;

    // Turns a held table into an ordinary table of the store with the same rows.
    void copyHeldIntoStore(const std::string& key);

    // Creates an ordinary table of the store holding the rows; when that fails, the table is
    // gone and is read from the file again when next named.
    void fillTable(const HeldRows& rows, const std::string& shown);

    // Undoes a load that did not complete.
    void discardTable(const std::string& utf8Name);

    WorkingStore& store_;
    std::unique_ptr<file::JetFile> file_;
    // Tables (lower case) that are no longer read from the file: loaded, put, created or dropped.
    std::set<std::string> settled_;
};

}  // namespace kolmar::jet::detail
