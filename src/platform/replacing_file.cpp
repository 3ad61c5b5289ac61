// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/regular_file.h"
#include "platform/temporary_file.h"

namespace kolmar::platform {

ReplacingFile::ReplacingFile(const std::string& targetPath)
    : target_(targetPath), nativeTarget_(nativePath(targetPath)) {
    mode_t mode = newFileMode();
    struct stat info {};
    if (::lstat(nativeTarget_.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) {
        const std::string notRegular = notRegularFileReason(info.st_mode);
        if (!notRegular.empty()) failCreating(notRegular);
        // A read-only file stays: the rename below could replace it, writing it could not.
        // Checked for the effective user, who is the one that would write it.
        if (::faccessat(AT_FDCWD, nativeTarget_.c_str(), W_OK, AT_EACCESS) != 0) failCreating(systemReason(errno));
        mode = info.st_mode & 07777;
    }

    const std::filesystem::path target(nativeTarget_);
    const std::filesystem::path folder = target.parent_path();
    if (!folder.empty()) {
        std::error_code ignored;  // a folder that cannot be made shows when the file is created
        std::filesystem::create_directories(folder, ignored);
    }
    std::string pattern = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) failCreating(systemReason(errno));
    nativeTemp_ = name.data();
    if (::fchmod(fd_, mode) != 0) failCreating(systemReason(errno));
}

void ReplacingFile::write(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            failWriting(systemReason(errno));
        }
        if (written == 0) failWriting(systemReason(EIO));
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void ReplacingFile::commit() {
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) failWriting(systemReason(errno));
    if (timeGiven_) {
        // A failure to set the time is ignored.
        const timespec times[2] = {{0, UTIME_OMIT}, time_};
        ::futimens(fd_, times);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) failWriting(systemReason(errno));
    if (::rename(nativeTemp_.c_str(), nativeTarget_.c_str()) != 0) failWriting(systemReason(errno));
    nativeTemp_.clear();
}

void ReplacingFile::discard() {
    discardTemporaryFile(fd_, nativeTemp_);
}

}  // namespace kolmar::platform
