// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads tables of a written database with the npm package mdb-reader (tests/mdb-reader), a
// reader that shares nothing with libmdb or the project.

#include <filesystem>
#include <string>
#include <vector>

namespace kolmar::jet::writer::test {

// The rows of a table as mdb-reader reads them: one JSON array of the values per row, in stored
// order. The package is installed from its lock file into the build folder on first use; throws
// std::runtime_error naming the file and the table when it cannot read them.
std::vector<std::string> rowsByMdbReader(const std::filesystem::path& file, const std::string& table);

}  // namespace kolmar::jet::writer::test
