// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Changes of the database file itself, made as safely as the file allows: the changed file is
// written beside the old one in the same folder, checked (the table read back by the engine's
// reader and by libmdb, every page outside the change byte for byte as before), put on the
// disk with its folder, and renamed over the old file (unless another program has opened it
// meanwhile), keeping its permissions (its access control list too), owner and extended
// attributes. A failure at any point removes the new file and leaves the old one as it was; a
// process killed at any point leaves either the old file or the new one.
//
// While a connection may change its file it holds an advisory lock on it, so that a second run
// of the program cannot change it at the same time; a Jet lock file (".ldb") beside it that
// another program holds, or a lock another program holds on the file itself, means the file is
// open there.

#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "jet/writer/table_model.h"

namespace kolmar::jet::detail {

// Why the file cannot be changed (empty when it can): the file or its folder not writable,
// held by another program or another run, or of a layout the changer does not handle (Jet 3
// files are told apart by `isJet3` before). `lock` keeps the advisory lock once taken.
class FileChangeLock {
public:
    FileChangeLock() = default;
    ~FileChangeLock();
    FileChangeLock(const FileChangeLock&) = delete;
    FileChangeLock& operator=(const FileChangeLock&) = delete;

    // Raises kolmar::Error "Cannot modify database '<file>': <reason>." when the file or its
    // folder is not writable; when `writesFile`, also when the changer cannot change the file
    // now, and takes the advisory lock the first time it succeeds.
    void acquire(const std::string& nativeFile, const std::string& displayName, bool writesFile);
    bool held() const { return fd_ >= 0; }
    // The lock moves to the changed file that replaces the locked one: `fd`, open on it and
    // locked, is kept in place of the old file's.
    void moveTo(int fd) { ::close(fd_.exchange(fd)); }
    // The file is no longer changed: another run may take it.
    void release() { ::close(fd_.exchange(-1)); }

private:
    std::atomic<int> fd_ = -1;
};

// Raises kolmar::Error naming the file and the reason when replaceTableInFile would refuse to
// put table `table` (without rows) into the file as it is now: a layout the changer does not
// handle. Changes nothing.
void checkTableFits(const std::string& nativeFile, const std::string& displayName, const writer::TableDef& table);

// Replaces table `table.name` of the file (or adds it) with `rows`, as above; when the file is
// a symbolic link, the file it names is changed and the link stays. `lock` moves to the changed
// file. Raises kolmar::Error naming the file and the reason (the operating system's, or what
// the check found) when anything fails. Returns what it could not do without failing (empty
// when nothing): the changed file in place, but its folder not put on the disk.
[[nodiscard]] std::string replaceTableInFile(const std::string& nativeFile, const std::string& displayName, const writer::TableDef& table,
                                           const std::vector<std::vector<writer::Cell>>& rows,
                                           FileChangeLock& lock);

}  // namespace kolmar::jet::detail
