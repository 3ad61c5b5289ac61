// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/mdb_reader.h"

#include <iostream>
#include <stdexcept>

#include "support/libmdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet::test {

namespace fs = std::filesystem;

std::optional<std::string> mdbReaderMissing() {
    static const std::optional<std::string> missing = []() -> std::optional<std::string> {
        if (runCommand("node --version 2>&1").status == 0) return std::nullopt;
        return "Node.js (node) is not installed: the tables are not read a second time with mdb-reader "
               "(install Debian's package nodejs to have them read)";
    }();
    return missing;
}

bool mdbReaderRuns() {
    const std::optional<std::string> missing = mdbReaderMissing();
    static const bool noticed = [&] {
        if (missing) std::cerr << "notice: " << *missing << "\n";
        return true;
    }();
    (void)noticed;
    return !missing;
}

std::vector<std::string> rowsByMdbReader(const fs::path& file, const std::string& table) {
    if (const auto missing = mdbReaderMissing()) throw std::runtime_error(*missing);
    // The script lies beside the packages unpacked into the build folder.
    const fs::path script = fs::path(KOLMAR_BINARY_DIR) / "mdb-reader" / "read_table.mjs";
    const CommandResult read =
        runCommand("node " + quoted(script) + " " + quoted(file) + " " + quoted(fs::path(table)) + " 2>&1");
    if (read.status != 0)
        throw std::runtime_error("mdb-reader cannot read table " + table + " of " + file.string() + ": " + read.output);
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t end; (end = read.output.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(read.output.substr(start, end - start));
    return rows;
}

}  // namespace kolmar::jet::test
