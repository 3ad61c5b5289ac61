// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening of files the user hands the program (settings, navaid file, tables): only a
// regular file is read. A named pipe or a device in its place would block or never end,
// so it is refused before a single byte is read.

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace kolmar::platform {

#ifndef _WIN32
// What is in a file's place when it is not a regular file ("it is a folder", "it is a named
// pipe (FIFO)", ...); empty for a regular file.
std::string notRegularFileReason(mode_t mode);
#endif

// What tells one file from every other on the machine: its device (volume) and its number
// there (inode, file index). Two names with the same identity name the same file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the entry at `nativePath` itself (a link is not followed); none when there
// is no entry.
std::optional<FileIdentity> fileIdentity(const std::string& nativePath);

// A regular file opened for reading, closed with the object. Opening never blocks.
class RegularFileReader {
public:
    // Opens `nativePath`; on failure, fd() is negative and reason() says why (the operating
    // system's reason, or what is in the file's place). `missing()` tells a file that does
    // not exist (nor its folder) from other failures.
    explicit RegularFileReader(const std::string& nativePath);
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    int fd() const { return fd_; }
    bool missing() const { return missing_; }
    // Whether something other than a regular file is in the file's place.
    bool notRegular() const { return notRegular_; }
    const std::string& reason() const { return reason_; }
    // The file's size when it was opened.
    off_t size() const { return size_; }
    // The file's last-write time when it was opened.
    const timespec& modificationTime() const { return modified_; }
    const FileIdentity& identity() const { return identity_; }

    // Reads up to `size` bytes; the count read (0 at the end), or -1 with errno set.
    ssize_t read(char* data, std::size_t size);
    // Reads up to `size` bytes from `offset` on, without moving the position read(); several
    // threads may read at once. The count read (less only at the end), or -1 with errno set.
    ssize_t readAt(std::uint64_t offset, void* data, std::size_t size) const;

private:
    int fd_ = -1;
    bool missing_ = false;
    bool notRegular_ = false;
    std::string reason_;
    off_t size_ = 0;
    timespec modified_{};
    FileIdentity identity_;
#ifdef _WIN32
    void* handle_ = nullptr;  // the file's handle; fd_ is the C runtime's descriptor of it
#endif
};

}  // namespace kolmar::platform
