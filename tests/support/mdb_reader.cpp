// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/mdb_reader.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>

#include "support/libmdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet::writer::test {

namespace fs = std::filesystem;

namespace {

// An exclusive lock on a file, held while the object lives.
class FolderLock {
public:
    explicit FolderLock(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) {
            if (fd_ >= 0) ::close(fd_);
            throw std::runtime_error("cannot lock " + file.string());
        }
    }
    ~FolderLock() { ::close(fd_); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

}  // namespace

std::vector<std::string> rowsByMdbReader(const fs::path& file, const std::string& table) {
    const fs::path folder = fs::path(KOLMAR_BINARY_DIR) / "mdb-reader";
    const fs::path source = kolmar::test::sourceFile("tests/mdb-reader");
    fs::create_directories(folder);
    {
        // Tests run side by side: one at a time brings the folder up to date, and a file is
        // replaced by a rename only when it changed, so that no node reads it half-written.
        const FolderLock lock(folder / ".setup.lock");
        for (const char* name : {"package.json", "package-lock.json", "read_table.mjs"}) {
            const std::string wanted = kolmar::test::readFile(source / name);
            if (fs::exists(folder / name) && kolmar::test::readFile(folder / name) == wanted) continue;
            kolmar::test::writeFile(folder / (std::string(name) + ".new"), wanted);
            fs::rename(folder / (std::string(name) + ".new"), folder / name);
        }
        if (!fs::exists(folder / "node_modules" / "mdb-reader" / "package.json")) {
            const CommandResult installed = runCommand("cd " + quoted(folder) + " && npm ci --no-audit --no-fund 2>&1");
            if (installed.status != 0) throw std::runtime_error("npm ci in " + folder.string() + " failed: " + installed.output);
        }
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
