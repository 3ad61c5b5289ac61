// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads written databases back through libmdb (the reading library Debian ships), the way
// every other program reads them, so that the writer's tests check what a reader sees.

#include <filesystem>
#include <string>
#include <vector>

#include "jet/format/value.h"

namespace kolmar::jet::test {

struct LibmdbColumn {
    std::string name;
    int type = 0;  // libmdb's column type (1 Boolean, 2 Byte, 3 Integer, 4 Long, 7 Double, 10 Text, 12 Memo)
    int size = 0;  // bytes of the definition (2 per character for Text)
};

struct LibmdbIndex {
    std::string name;
    int type = 0;  // 1 primary key
    std::vector<std::string> columns;
    unsigned flags = 0;
    unsigned rootPage = 0;
};

// A table as libmdb reads it. Values: an integer for Boolean (0/1), Byte, Integer and Long;
// the double with its exact bits for Double; the UTF-8 text for Text and Memo; the empty
// variant where libmdb finds no value; dates as "YYYY-MM-DD hh:mm:ss".
struct LibmdbTable {
    std::vector<LibmdbColumn> columns;
    std::vector<std::vector<Value>> rows;
    std::vector<LibmdbIndex> indexes;
    unsigned rowCount = 0;  // as the table definition states it
};

// What libmdb reads from the header page.
struct LibmdbFileInfo {
    int jetVersion = -1;  // 1 for Jet 4
    int languageId = 0;   // sort order, 1033 General
    int codePage = 0;
    long databaseKey = -1;  // 0: pages not encrypted
};
LibmdbFileInfo libmdbFileInfo(const std::filesystem::path& file);

// The tables libmdb lists (user tables; with `system` also the system tables).
std::vector<std::string> libmdbTables(const std::filesystem::path& file, bool system = false);

// Reads a table; throws std::runtime_error when libmdb cannot open the file or the table.
LibmdbTable readWithLibmdb(const std::filesystem::path& file, const std::string& table);

// The output of a command line (standard output only) and its exit status.
struct CommandResult {
    int status = -1;
    std::string output;
};
CommandResult runCommand(const std::string& commandLine);

// A path quoted for the shell.
std::string quoted(const std::filesystem::path& path);

}  // namespace kolmar::jet::test
