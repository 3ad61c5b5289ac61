// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/mdb_reader.h"

#include <stdexcept>

#include "support/libmdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet::writer::test {

namespace fs = std::filesystem;

std::vector<std::string> rowsByMdbReader(const fs::path& file, const std::string& table) {
    const fs::path folder = fs::path(KOLMAR_BINARY_DIR) / "mdb-reader";
    const fs::path source = kolmar::test::sourceFile("tests/mdb-reader");
    fs::create_directories(folder);
    for (const char* name : {"package.json", "package-lock.json", "read_table.mjs"})
        fs::copy_file(source / name, folder / name, fs::copy_options::overwrite_existing);
    if (!fs::exists(folder / "node_modules" / "mdb-reader" / "package.json")) {
        const CommandResult installed = runCommand("cd " + quoted(folder) + " && npm ci --no-audit --no-fund 2>&1");
        if (installed.status != 0) throw std::runtime_error("npm ci in " + folder.string() + " failed: " + installed.output);
    }
    const CommandResult read =
        runCommand("node " + quoted(folder / "read_table.mjs") + " " + quoted(file) + " " + quoted(fs::path(table)) + " 2>&1");
    if (read.status != 0)
        throw std::runtime_error("mdb-reader cannot read table " + table + " of " + file.string() + ": " + read.output);
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t end; (end = read.output.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(read.output.substr(start, end - start));
    return rows;
}

}  // namespace kolmar::jet::writer::test
