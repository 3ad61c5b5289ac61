// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening of files the user hands the program (settings, navaid file, tables): only a
// regular file is read. A named pipe or a device in its place would block or never end,
// so it is refused before a single byte is read.

#include <sys/types.h>

#include <string>

namespace kolmar::platform {

// What is in a file's place when it is not a regular file ("it is a folder", "it is a named
// pipe (FIFO)", ...); empty for a regular file.
std::string notRegularFileReason(mode_t mode);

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
    const std::string& reason() const { return reason_; }
    // The file's size when it was opened.
    off_t size() const { return size_; }
    // The file's last-write time when it was opened.
    const timespec& modificationTime() const { return modified_; }
    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }

    // Reads up to `size` bytes; the count read (0 at the end), or -1 with errno set.
    ssize_t read(char* data, std::size_t size);

private:
    int fd_ = -1;
    bool missing_ = false;
    std::string reason_;
    off_t size_ = 0;
    timespec modified_{};
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace kolmar::platform
