// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_change.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/file_descriptor.h"

namespace kolmar::platform {

namespace {

std::string reason(int error) { return std::strerror(error); }
std::string lastReason() { return reason(errno); }

FileStatus statusOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_size), info.st_mtim, info.st_ctim,
            {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)}};
}

int fdOf(std::intptr_t handle) { return static_cast<int>(handle); }

// Whether the user may give a file group `group` (a member of it, or the administrator).
bool mayGiveGroup(gid_t group) {
    if (::geteuid() == 0 || group == ::getegid()) return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
    if (count <= 0 || ::getgroups(count, groups.data()) < 0) return false;
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

std::string groupName(gid_t group) {
    const struct group* entry = ::getgrgid(group);
    return entry ? std::string(entry->gr_name) : std::to_string(group);
}

}  // namespace

std::optional<FileStatus> fileStatus(const std::string& nativePath) {
    struct stat info {};
    if (::stat(nativePath.c_str(), &info) != 0) return std::nullopt;
    return statusOf(info);
}

std::string resolvedPath(const std::string& nativePath) {
    char* resolved = ::realpath(nativePath.c_str(), nullptr);
    if (!resolved) return nativePath;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

FileImage::~FileImage() {
    if (!bytes_.empty()) ::munmap(const_cast<std::uint8_t*>(bytes_.data()), bytes_.size());
    if (handle_ >= 0) ::close(fdOf(handle_));
}

std::string FileImage::open(const std::string& nativePath) {
    path_ = nativePath;
    handle_ = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (handle_ < 0 || ::fstat(fdOf(handle_), &info) != 0) return lastReason();
    status_ = statusOf(info);
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size == 0) return "the file is empty";
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fdOf(handle_), 0);
    if (at == MAP_FAILED) return lastReason();
    bytes_ = {static_cast<const std::uint8_t*>(at), size};
    return {};
}

void FileImage::close() {
    if (!copy_.empty() && handle_ >= 0) ::close(fdOf(std::exchange(handle_, -1)));
}

std::optional<FileStatus> FileImage::statusNow() const {
    struct stat info {};
    if (::fstat(fdOf(handle_), &info) != 0) return std::nullopt;
    return statusOf(info);
}

bool fileHolds(const std::string& nativePath, std::span<const std::uint8_t> bytes) {
    const FileDescriptor fd(::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::vector<std::uint8_t> piece;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const std::size_t length = std::min(kPiece, bytes.size() - at);
        if (!readWhole(fd.get(), piece, length, at) || std::memcmp(piece.data(), bytes.data() + at, length) != 0)
            return false;
    }
    return true;
}

std::string FileLock::open(const std::string& nativePath) {
    close();
    handle_ = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    return handle_ < 0 ? lastReason() : std::string();
}

bool FileLock::readStart(std::vector<std::uint8_t>& out, std::size_t size) const {
    return readWhole(fdOf(handle_), out, size);
}

std::optional<FileLock::Ownership> FileLock::ownership() const {
    struct stat status {};
    if (::fstat(fdOf(handle_), &status) != 0) return std::nullopt;
    Ownership owner;
    owner.links = status.st_nlink;
    owner.identity = statusOf(status).identity;
    // Only the owner or the administrator can give a new file the same owner, and only a member
    // of the file's group or the administrator its group.
    owner.otherOwner = status.st_uid != ::geteuid() && ::geteuid() != 0;
    owner.foreignGroup = !mayGiveGroup(status.st_gid);
    if (owner.foreignGroup) owner.groupName = groupName(status.st_gid);
    return owner;
}

std::string FileLock::lock() {
    if (::flock(fdOf(handle_), LOCK_EX | LOCK_NB) == 0) return {};
    return errno == EWOULDBLOCK ? "busy" : lastReason();
}

void FileLock::close() {
    if (handle_ >= 0) ::close(fdOf(std::exchange(handle_, -1)));
}

bool lockedByAnotherProgram(const std::string& nativePath) {
    const FileDescriptor fd(::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    return ::fcntl(fd.get(), F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

WriteAccess writeAccess(const std::string& nativePath, bool folder) {
    if (::faccessat(AT_FDCWD, nativePath.c_str(), folder ? W_OK | X_OK : W_OK, AT_EACCESS) == 0)
        return WriteAccess::Writable;
    if (errno == ENOENT && !folder) return WriteAccess::Missing;
    if (errno == EROFS) return WriteAccess::ReadOnlyMount;
    return WriteAccess::ReadOnly;
}

char markAgainstChange(const std::string& nativePath) {
    const FileDescriptor fd(::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return 0;
    int flags = 0;
    if (::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) return 0;
    if (flags & FS_IMMUTABLE_FL) return 'i';
    if (flags & FS_APPEND_FL) return 'a';
    return 0;
}

bool mountedOnItsOwn(const std::string& file, const std::string& folder) {
    struct statx ofFile {}, ofFolder {};
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_MNT_ID, &ofFile) != 0 ||
        ::statx(AT_FDCWD, folder.c_str(), 0, STATX_MNT_ID, &ofFolder) != 0)
        return false;
    if (!(ofFile.stx_mask & ofFolder.stx_mask & STATX_MNT_ID)) return false;
    return ofFile.stx_mnt_id != ofFolder.stx_mnt_id;
}

long currentProcessId() { return static_cast<long>(::getpid()); }

bool processRuns(long processId) { return !(::kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH); }

long localTimeOffset(std::time_t time) {
    struct tm local {};
    return ::localtime_r(&time, &local) ? local.tm_gmtoff : 0;
}

}  // namespace kolmar::platform
