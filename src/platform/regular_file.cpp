// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"

namespace kolmar::platform {

std::string notRegularFileReason(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a named pipe (FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    if (S_ISSOCK(mode)) return "it is a socket";
    return "it is not a regular file";
}

std::optional<FileIdentity> fileIdentity(const std::string& nativePath) {
    struct stat info {};
    if (::lstat(nativePath.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

RegularFileReader::RegularFileReader(const std::string& nativePath) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
    fd_ = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
        missing_ = errno == ENOENT || errno == ENOTDIR;
        reason_ = systemReason(errno);
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        reason_ = systemReason(errno);
    } else {
        reason_ = notRegularFileReason(info.st_mode);
        notRegular_ = !reason_.empty();
    }
    if (!reason_.empty()) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // Reading a regular file never waits; the flag is cleared all the same.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    size_ = info.st_size;
    modified_ = info.st_mtim;
    identity_ = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

RegularFileReader::~RegularFileReader() {
    if (fd_ >= 0) ::close(fd_);
}

ssize_t RegularFileReader::read(char* data, std::size_t size) {
    for (;;) {
        const ssize_t count = ::read(fd_, data, size);
        if (count < 0 && errno == EINTR) continue;
        return count;
    }
}

ssize_t RegularFileReader::readAt(std::uint64_t offset, void* data, std::size_t size) const {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd_, static_cast<char*>(data) + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

}  // namespace kolmar::platform
