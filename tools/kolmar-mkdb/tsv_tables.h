// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tables kept as tab-separated text, one file per table (NAME.tsv becomes table NAME):
//
//   ID:LONG<TAB>Ident:TEXT(5)<TAB>Collocated:BOOL<TAB>Latitude:DOUBLE
//   1<TAB>ABU<TAB>1<TAB>50.993775
//
// The first line names each column as NAME:TYPE, TYPE one of TEXT(n) (n from 1 to 255), MEMO,
// BYTE, INT, LONG, DOUBLE, BOOL. Every further line is a row with one cell per column; an empty
// cell is NULL (a BOOL cell is 0 or 1 and never empty). Numbers are read in the C locale,
// doubles to the nearest double. Lines end with LF or CR LF; texts are UTF-8 (a byte-order
// mark at the start of the file is skipped).
//
// The primary key: the column whose header ends in ":KEY" (NAME:TYPE:KEY), else a column
// named ID. Its cells must be present and distinct.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "jet/create/jet_writer.h"

namespace kolmar::mkdb {

// Reads one table file; raises kolmar::Error naming the file, the line and the column at
// fault (an unknown type, a bad number, a row with too many or too few cells, a text longer
// than its column, a repeated key, a MEMO or BOOL key). A file that is not a regular file (a
// named pipe, a device, a folder) or cannot be read raises kolmar::FileError.
jet::create::TableContents readTsvTable(const std::filesystem::path& file);

// The table `name` from the text of a table file; errors name `fileName`.
jet::create::TableContents parseTsvTable(const std::string& name, std::string_view text, const std::string& fileName);

// Reads every *.tsv entry of a folder, in the order of their names.
std::vector<jet::create::TableContents> readTsvFolder(const std::filesystem::path& folder);

// Adds a table read from `file` to the writer; what the writer refuses is reported as the
// reader reports its own faults, with the file, the line and the column.
void addTsvTable(jet::create::DatabaseWriter& writer, jet::create::TableContents table, const std::filesystem::path& file);

}  // namespace kolmar::mkdb
