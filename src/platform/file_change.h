// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the change of a database file asks of the system besides its safe replacement
// (safe_replace.h): the old file read where it lies; the advisory lock of a run; what tells that
// another program holds the file, or that the file could not be replaced soundly. Failures are
// returned as the system's reason (a text), for the caller's message; nothing here raises.

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/regular_file.h"

namespace kolmar::platform {

// What separates a folder from a name in a path: '/' and, on Windows, '\\' too; the first is
// the one paths are made with.
#ifdef _WIN32
inline constexpr char kPathSeparators[] = "\\/";
#else
inline constexpr char kPathSeparators[] = "/";
#endif

// What shows that a file's contents changed: its size, the time of the last change of its
// contents and of its status (which the removal of one of its names changes too), and which
// file it is.
struct FileStatus {
    std::uint64_t size = 0;
    timespec modified{};
    timespec statusChanged{};
    FileIdentity identity;
};

// Whether a file can be replaced while this program holds it open (POSIX systems). On Windows it
// cannot: the program reads the database into memory and closes every handle of its own on it
// before the changed file takes its place.
#ifdef _WIN32
inline constexpr bool kOpenFilesCanBeReplaced = false;
#else
inline constexpr bool kOpenFilesCanBeReplaced = true;
#endif

// The status of the file `nativePath` names (links followed); none when there is none.
std::optional<FileStatus> fileStatus(const std::string& nativePath);

// The file a path names, its links followed; the path as given when it cannot be followed.
std::string resolvedPath(const std::string& nativePath);

// A file read whole, where it lies when the system can map it.
class FileImage {
public:
    FileImage() = default;
    ~FileImage();
    FileImage(const FileImage&) = delete;
    FileImage& operator=(const FileImage&) = delete;

    // Opens and reads the file; the reason when it fails ("the file is empty" for an empty one).
    std::string open(const std::string& nativePath);
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    // The status when it was opened, and now (none when it cannot be told).
    const FileStatus& status() const { return status_; }
    std::optional<FileStatus> statusNow() const;
    // Closes the file (the bytes stay where they are read rather than mapped); statusNow() then
    // gives none.
    void close();

private:
    friend class SafeReplace;
    std::span<const std::uint8_t> bytes_;
    std::vector<std::uint8_t> copy_;  // where the file is read rather than mapped
    FileStatus status_;
    std::string path_;
    std::intptr_t handle_ = -1;
};

// Whether the file at `nativePath` holds exactly `bytes`.
bool fileHolds(const std::string& nativePath, std::span<const std::uint8_t> bytes);

// A file held open with the advisory lock of a run that changes it (flock; LockFileEx on a range
// beyond the data, so that reading is not hindered).
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;

    // Opens the file for reading; the reason when it cannot be.
    std::string open(const std::string& nativePath);
    bool isOpen() const;
    // Reads `size` bytes from the start; false when they cannot be.
    bool readStart(std::vector<std::uint8_t>& out, std::size_t size) const;
    // The file's names (hard links), identity, and whether another user owns it or its group
    // is one the user may not give a file (then `groupName` names it).
    struct Ownership {
        std::uint64_t links = 1;
        FileIdentity identity;
        bool otherOwner = false;
        bool foreignGroup = false;
        std::string groupName;
    };
    std::optional<Ownership> ownership() const;
    // Takes the lock without waiting: empty when taken, "busy" when another holds it, else the reason.
    std::string lock();
    void close();

private:
    friend class SafeReplace;
    std::intptr_t handle_ = -1;
};

// Whether another program holds a lock on the file (Jet's lock file, or the database): on POSIX
// systems a record lock of another process; on Windows a byte-range lock, or (for the Jet lock
// file, which Jet deletes when the last user closes the database) the file open elsewhere.
bool lockedByAnotherProgram(const std::string& nativePath);

// Whether a file or folder can be written by the user. ReadOnly: the file's own mark says so (its
// mode; on Windows its Read-only attribute) or, on POSIX systems, the user lacks the permission;
// NotPermitted (Windows): the security of the file or folder lets other users alone write it.
enum class WriteAccess { Writable, Missing, ReadOnlyMount, ReadOnly, NotPermitted };
WriteAccess writeAccess(const std::string& nativePath, bool folder);

// The mark of a file or folder against change: 'i' immutable, 'a' append-only (chattr), 0 none.
char markAgainstChange(const std::string& nativePath);

// Whether the file is a mount of its own within its folder (over which nothing can be renamed).
bool mountedOnItsOwn(const std::string& file, const std::string& folder);

// The number of this process, and whether a process of a number runs.
long currentProcessId();
bool processRuns(long processId);

// The offset of the local time from UTC at `time`, in seconds.
long localTimeOffset(std::time_t time);

}  // namespace kolmar::platform
