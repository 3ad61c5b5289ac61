// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/io_error.h"
#include "platform/temporary_file.h"

namespace kolmar::platform {

namespace {

// The folder of a native path with its trailing '/' ("" for the current folder).
std::string folderWithSlash(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

OutputFile::OutputFile(const std::string& nativeTarget) : nativeTarget_(nativeTarget) {
    struct stat linkInfo {};
    if (::lstat(nativeTarget_.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(nativeTarget_.c_str(), resolved) != nullptr) nativeTarget_ = resolved;
    }

    mode_t mode = newFileMode();
    struct stat targetInfo {};
    const bool targetExists = ::stat(nativeTarget_.c_str(), &targetInfo) == 0;
    if (targetExists) {
        // A folder of that name, or a read-only file, cannot be replaced by writing it; the
        // rename could still replace the file, so the check is made here.
        if (S_ISDIR(targetInfo.st_mode)) fail(EACCES);
        // Checked for the effective user, who is the one that would write it.
        if (::faccessat(AT_FDCWD, nativeTarget_.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
        mode = targetInfo.st_mode & 07777;
    }

    const std::string name = nativeTarget_.substr(folderWithSlash(nativeTarget_).size());
    std::string pattern = folderWithSlash(nativeTarget_) + "." + name + ".tmp-XXXXXX";
    std::vector<char> templ(pattern.begin(), pattern.end());
    templ.push_back('\0');
    fd_ = ::mkstemp(templ.data());
    if (fd_ < 0) fail(errno);
    nativeTemp_ = templ.data();

    if (::fchmod(fd_, mode) != 0) fail(errno);
    if (targetExists && ::geteuid() == 0) {
        // Replacing another user's file keeps it theirs; failure only leaves root as owner.
        [[maybe_unused]] const int ignored = ::fchown(fd_, targetInfo.st_uid, targetInfo.st_gid);
    }
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::write(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = fd_ < 0 ? (errno = EBADF, -1) : ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        if (written == 0) fail(EIO);
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void OutputFile::close() {
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
}

void OutputFile::replace() {
    if (std::rename(nativeTemp_.c_str(), nativeTarget_.c_str()) != 0) fail(errno);
    nativeTemp_.clear();
}

void OutputFile::fail(int errnoValue) {
    discard();
    throwIoError(errnoValue, nativeTarget_);
}

void OutputFile::discard() {
    discardTemporaryFile(fd_, nativeTemp_);
}

}  // namespace kolmar::platform
