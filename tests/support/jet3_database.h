// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Jet 3 (Access 97) database files for the tests, built page by page after the Jet 3 layout
// of mdbtools' format description (HACKING): 2048-byte pages, 18-byte column entries, names
// with a one-byte length, rows with one-byte counts and offsets, texts in the code page.
//
// A file holds page 0 (the header: General sort order, code page 1252), page 1 (the map of
// free pages, empty), the catalog MSysObjects (columns Id, ParentId, Type, Flags, Name,
// LvProp) with one row per table, then each table: its definition page and its data pages,
// whose rows keep the order given. The usage maps of the catalog and the tables are inline
// maps on the pages after the catalog's definition. Tables have no indexes.

#include <filesystem>
#include <vector>

#include "jet/create/jet_writer.h"

namespace kolmar::jet::test {

// The bytes of a Jet 3 file holding `tables` (as the writer of Jet 4 files takes them, e.g.
// from TSV files: Boolean, Byte, Integer, Long, Double and Text columns, UTF-8 texts). Throws
// std::invalid_argument naming the table for what this builder does not write: a Memo column,
// a text the code page lacks a character of or longer than its column, a row longer than 256
// bytes (which would need Jet 3's jump table), a definition longer than a page.
format::Bytes jet3Database(const std::vector<create::TableContents>& tables);

// Writes that file.
void writeJet3Database(const std::filesystem::path& file, const std::vector<create::TableContents>& tables);

}  // namespace kolmar::jet::test
