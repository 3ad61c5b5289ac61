// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way the program replaces a file: the new bytes go into a temporary file beside the
// target (in its folder, so that the rename stays on one file system), which is put on the
// disk, given what the target keeps of the old file, renamed over the target, and the folder
// that names it then put on the disk too. Until the rename, and when the object is dropped
// unreplaced, the target stays as it was and the temporary file is removed. What differs
// between the files the program writes is said by ReplaceOptions. Failures are returned as
// the system's reason (a text; empty on success), with its code in error(); nothing here raises.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace kolmar::platform {

class FileImage;
class FileLock;

struct ReplaceOptions {
    // A link in the target's place: the file it names is replaced and the link stays (as writing
    // the file in place would), or the link itself is replaced and what it names stays.
    enum class Link { Followed, Replaced };
    // What may stand in the target's place, checked before anything is made (the rename could
    // replace what writing could not): anything (the caller has checked it); a file the user may
    // write, not a folder; a regular file the user may write, not a named pipe or device either.
    enum class Target { Unchecked, WritableFile, WritableRegularFile };
    // What the new file keeps of the old one: its permission bits (a file made anew: read and
    // write for everyone less the umask); those and, for the administrator, its owner and group
    // as far as they can be given; or everything the system keeps of a file: the permission bits,
    // the owner and group, the access control list and the extended attributes (on Windows its
    // attributes and access control list), of `original`, failing when one cannot be kept.
    enum class Metadata { Permissions, PermissionsAndOwner, All };

    Link link = Link::Replaced;
    Target target = Target::WritableRegularFile;
    Metadata metadata = Metadata::Permissions;
    // The old file as read, for Metadata::All.
    const FileImage* original = nullptr;
    // Whether the target's folder is made when it is missing.
    bool makeFolder = false;
    // The temporary file's name (it must not exist); empty for a new ".NAME.tmp-XXXXXX" beside
    // the target.
    std::string temporaryPath{};
    // Whether the old file may still be open, here or in another program that shares its
    // deletion. POSIX systems rename over an open file; Windows 10 does so by a rename with POSIX
    // semantics, and before it MoveFileExW does once nothing holds the old file open. Otherwise
    // MoveFileExW replaces it and returns once the move is on the disk.
    bool oldFileOpen = false;
};

class SafeReplace {
public:
    SafeReplace() = default;
    ~SafeReplace();  // removes the temporary file unless it replaced the target
    SafeReplace(const SafeReplace&) = delete;
    SafeReplace& operator=(const SafeReplace&) = delete;

    // Checks what stands in the place of `nativeTarget` and creates the temporary file beside
    // it, with the old file's metadata as `options` say; once.
    std::string create(const std::string& nativeTarget, const ReplaceOptions& options);

    // Writes the bytes after those written so far; writeAt at an offset.
    std::string write(const char* data, std::size_t size);
    std::string writeAt(const std::uint8_t* data, std::size_t size, std::uint64_t offset);
    // Writes `original`'s bytes, copied by the system where it can.
    std::string copyOf(const FileImage& original);
    bool readAt(std::vector<std::uint8_t>& out, std::size_t size, std::uint64_t offset) const;
    // The last-write time the file gets when it is closed.
    void setModificationTime(const timespec& time);

    // Puts the file on the disk.
    std::string flush();
    // Puts the file on the disk (a file system that cannot is no failure on POSIX systems), gives
    // it its last-write time and closes it.
    std::string close();
    // Takes the advisory lock of a run on the file and gives a lock that holds it (a handle of
    // its own), then closes the file.
    std::string lockAndClose(FileLock& lock);

    // Moves the file over the target, then puts the folder on the disk (what kept it from that
    // is in folderFlushFailure(); the file is in place then).
    std::string replace();
    // Removes the temporary file; the target stays as it was.
    void discard();

    // The target, its link followed when the options say so.
    const std::string& nativeTarget() const { return target_; }
    // The system's code of the last failure: errno, on Windows GetLastError's.
    int error() const { return error_; }
    const std::string& folderFlushFailure() const { return folderFlushFailure_; }

private:
    std::string fail(int error);
    std::string fail(int error, const std::string& reason);
    std::string checkTarget(const ReplaceOptions& options);
    std::string createTemporary(const ReplaceOptions& options);
    std::string keepMetadata(const ReplaceOptions& options);
    std::string keepMetadataOf(const FileImage& original);

    std::string target_;
    // The temporary file's name, empty once it replaced the target or was removed (on Windows
    // the name the system takes).
#ifdef _WIN32
    std::wstring temporary_;
#else
    std::string temporary_;
#endif
    bool oldFileOpen_ = false;
    bool targetExists_ = false;
#ifndef _WIN32
    unsigned targetMode_ = 0;
    unsigned targetOwner_ = 0, targetGroup_ = 0;
#endif
    std::intptr_t handle_ = -1;
    std::uint64_t end_ = 0;  // of the bytes written by write()
    bool timeGiven_ = false;
    timespec time_{};
    int error_ = 0;
    std::string folderFlushFailure_;
};

// The folder of a native path: "." when it names none.
std::string folderOfPath(const std::string& nativePath);

// Puts the folder's entries on the disk; empty, or the reason when it cannot be.
std::string flushFolder(const std::string& nativeFolder);

}  // namespace kolmar::platform
