// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A lock that another program holds on a file, for tests of what a run does with a database
// that is open elsewhere (POSIX only).

#include <filesystem>

#include <sys/types.h>

namespace kolmar::test {

// While it lives, a child process holds a lock on `file` (made when missing): a byte-range lock
// as Jet takes on its lock file nd.ldb beside a database that a program has open, or the
// advisory lock (flock) of another run of this program. A lock of the test's own process would
// not do: a process never conflicts with its own byte-range locks.
class HeldLock {
public:
    enum class Kind { ByteRange, WholeFile };
    explicit HeldLock(const std::filesystem::path& file, Kind kind = Kind::ByteRange);
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    pid_t pid_ = -1;
};

}  // namespace kolmar::test
