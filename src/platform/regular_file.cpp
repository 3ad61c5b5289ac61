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

}  // namespace kolmar::platform
