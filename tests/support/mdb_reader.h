// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads tables of a written database with the npm package mdb-reader, a reader that shares
// nothing with libmdb or the project. The package and the few it imports lie in
// tests/mdb-reader/node_modules.tar.xz, unpacked into the build folder (see the README there), so that no test needs the network;
// only Node.js must be installed.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kolmar::jet::test {

// Why mdb-reader cannot run here (Node.js is not installed), or nothing when it can; decided
// once per test program.
std::optional<std::string> mdbReaderMissing();
// Whether it can run; when it cannot, a notice with the reason goes to the error output, once.
// Tests that check more than mdb-reader's reading leave that reading out then.
bool mdbReaderRuns();

// The rows of a table as mdb-reader reads them: one JSON array of the values per row, in stored
// order. Throws std::runtime_error naming the file and the table when it cannot read them.
std::vector<std::string> rowsByMdbReader(const std::filesystem::path& file, const std::string& table);

}  // namespace kolmar::jet::test

// Skips the test at once, with the reason, when mdb-reader cannot run.
#define KOLMAR_SKIP_WITHOUT_MDB_READER()                                                   \
    do {                                                                                   \
        if (const auto missing = ::kolmar::jet::test::mdbReaderMissing()) GTEST_SKIP() << *missing; \
    } while (false)
