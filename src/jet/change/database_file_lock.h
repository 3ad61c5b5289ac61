// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lock a run holds on the database file while it may change it, and what is checked when
// it is taken. While a connection may change its file it holds an advisory lock on it, so that
// a second run of the program cannot change it at the same time; a Jet lock file (".ldb")
// beside it that another program holds, or a lock another program holds on the file itself,
// means the file is open there. A file that a changed file could not replace soundly (other
// names, marks against change, an owner or group the changed file could not keep, a mount of
// its own, a layout the changer does not handle) is refused before anything is written.

#include <mutex>
#include <string>

#include "platform/error.h"
#include "platform/file_change.h"

namespace kolmar::jet::change {

class FileChangeLock {
public:
    FileChangeLock() = default;
    ~FileChangeLock();
    FileChangeLock(const FileChangeLock&) = delete;
    FileChangeLock& operator=(const FileChangeLock&) = delete;

    // Raises kolmar::Error "Cannot change the database '<file>': <reason>." when the file or its
    // folder is not writable; when `writesFile`, also when the changer cannot change the file
    // now, and takes the advisory lock the first time it succeeds. (Jet 3 files are told apart
    // by `isJet3` before.)
    void acquire(const std::string& nativeFile, const std::string& displayName, bool writesFile);
    bool held() const;
    // The lock moves to the changed file that replaces the locked one: `lock`, open on it and
    // locked, is kept in place of the old file's.
    void moveTo(platform::FileLock lock);
    // The file is no longer changed: another run may take it.
    void release();

private:
    mutable std::mutex mutex_;
    platform::FileLock lock_;
};

// The file a path names, its symbolic links followed: the changed file is written beside it and
// renamed over it, so that a link to the database stays a link to the changed file. The path
// as given when it cannot be followed (opening it then gives the reason).
std::string linkedFile(const std::string& file);

// Why another program is taken to have the database open (empty when none): its Jet lock
// file is held, or it holds a lock on the database file itself. Jet puts the lock file beside
// the path it opened: beside a symbolic link to the file, or beside the file it names.
std::string openElsewhere(const std::string& file);

}  // namespace kolmar::jet::change
