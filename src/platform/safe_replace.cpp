// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX systems: the temporary file made with mkostemp (or O_EXCL under its given name), put on
// the disk with fsync, given the old file's metadata with fchmod, fchown, libacl and libattr,
// renamed over the target; the folder then put on the disk with fsync.
#include "platform/safe_replace.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/error.h"
#include "platform/file_change.h"
#include "platform/file_descriptor.h"
#include "platform/regular_file.h"

namespace kolmar::platform {

namespace {

int fdOf(std::intptr_t handle) { return static_cast<int>(handle); }

// Permission bits of a newly created file: rw for everyone, less the process's umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

std::string SafeReplace::fail(int error) { return fail(error, systemReason(error)); }

std::string SafeReplace::checkTarget(const ReplaceOptions& options) {
    struct stat info {};
    if (options.link == ReplaceOptions::Link::Followed && ::lstat(target_.c_str(), &info) == 0 &&
        S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(target_.c_str(), resolved) != nullptr) target_ = resolved;
    }
    // A link that stays in the target's place is replaced itself, whatever it names.
    targetExists_ = ::lstat(target_.c_str(), &info) == 0 && !S_ISLNK(info.st_mode);
    if (!targetExists_) return {};
    targetMode_ = info.st_mode & 07777;
    targetOwner_ = info.st_uid;
    targetGroup_ = info.st_gid;
    if (options.target == ReplaceOptions::Target::Unchecked) return {};
    const std::string notRegular = notRegularFileReason(info.st_mode);
    if (S_ISDIR(info.st_mode) || (options.target == ReplaceOptions::Target::WritableRegularFile && !notRegular.empty()))
        return fail(EACCES, notRegular);
    // Checked for the effective user, who is the one that would write it.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return fail(errno);
    return {};
}

std::string SafeReplace::createTemporary(const ReplaceOptions& options) {
    const std::filesystem::path folder = std::filesystem::path(target_).parent_path();
    if (options.makeFolder && !folder.empty()) {
        std::error_code ignored;  // a folder that cannot be made shows when the file is created
        std::filesystem::create_directories(folder, ignored);
    }
    std::string path = options.temporaryPath;
    int fd = -1;
    if (!path.empty()) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } else {
        const std::size_t nameStart = target_.rfind('/') + 1;  // 0 when there is no folder
        path = target_.substr(0, nameStart) + "." + target_.substr(nameStart) + ".tmp-XXXXXX";
        fd = ::mkostemp(path.data(), O_CLOEXEC);
    }
    if (fd < 0) return fail(errno);
    handle_ = fd;
    temporary_ = path;
    return {};
}

std::string SafeReplace::keepMetadata(const ReplaceOptions& options) {
    if (options.metadata == ReplaceOptions::Metadata::All) return keepMetadataOf(*options.original);
    const int fd = fdOf(handle_);
    if (::fchmod(fd, targetExists_ ? targetMode_ : newFileMode()) != 0) return fail(errno);
    if (options.metadata == ReplaceOptions::Metadata::PermissionsAndOwner && targetExists_ && ::geteuid() == 0) {
        // Replacing another user's file keeps it theirs; failure only leaves root as owner.
        [[maybe_unused]] const int ignored = ::fchown(fd, targetOwner_, targetGroup_);
    }
    return {};
}

std::string SafeReplace::keepMetadataOf(const FileImage& original) {
    const int fd = fdOf(handle_);
    const int from = fdOf(original.handle_);
    struct stat status {};
    if (::fstat(from, &status) != 0) return fail(errno);
    if (::fchmod(fd, status.st_mode & 07777) != 0) return fail(errno);
    const auto failKeeping = [this](const std::string& what) {
        const int error = errno;
        return fail(error, what + " cannot be kept (" + systemReason(error) + ")");
    };
    if (status.st_uid != ::geteuid() && ::fchown(fd, status.st_uid, status.st_gid) != 0)
        return failKeeping("its owner");
    if (status.st_uid == ::geteuid() && status.st_gid != ::getegid() && ::fchown(fd, status.st_uid, status.st_gid) != 0)
        return failKeeping("its group");
    // Its access control list (the group's bits of the mode are the list's mask: without the
    // list they would give the group what the mask allows) and its other extended attributes.
    if (::perm_copy_fd(original.path_.c_str(), from, temporary_.c_str(), fd, nullptr) != 0)
        return failKeeping("its access control list");
    if (::attr_copy_fd(original.path_.c_str(), from, temporary_.c_str(), fd, nullptr, nullptr) != 0)
        return failKeeping("its extended attributes");
    return {};
}

std::string SafeReplace::writeAt(const std::uint8_t* data, std::size_t size, std::uint64_t offset) {
    if (handle_ < 0) return fail(EBADF);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fdOf(handle_), data + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        if (n == 0) return fail(ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

std::string SafeReplace::copyOf(const FileImage& original) {
    const std::size_t size = original.bytes().size();
    std::size_t copied = 0;
    while (copied < size) {
        loff_t from = static_cast<loff_t>(copied), to = static_cast<loff_t>(copied);
        const ssize_t n = ::copy_file_range(fdOf(original.handle_), &from, fdOf(handle_), &to, size - copied, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) && copied == 0) break;
        if (n < 0) return fail(errno);
        if (n == 0) return fail(ENOSPC);
        copied += static_cast<std::size_t>(n);
    }
    return copied < size ? writeAt(original.bytes().data(), size, 0) : std::string();
}

bool SafeReplace::readAt(std::vector<std::uint8_t>& out, std::size_t size, std::uint64_t offset) const {
    return readWhole(fdOf(handle_), out, size, offset);
}

std::string SafeReplace::flush() { return ::fsync(fdOf(handle_)) != 0 ? fail(errno) : std::string(); }

std::string SafeReplace::close() {
    // A file that its file system cannot put on the disk is as far as it gets.
    if (std::string reason = flush(); !reason.empty() && error_ != EINVAL && error_ != EROFS) return reason;
    if (timeGiven_) {
        // A failure to set the time is ignored.
        const timespec times[2] = {{0, UTIME_OMIT}, time_};
        ::futimens(fdOf(handle_), times);
    }
    if (::close(fdOf(std::exchange(handle_, -1))) != 0) return fail(errno);
    return {};
}

std::string SafeReplace::lockAndClose(FileLock& lock) {
    FileLock taken;
    taken.handle_ = ::dup(fdOf(handle_));
    if (taken.handle_ < 0) return fail(errno);
    if (std::string reason = taken.lock(); !reason.empty()) return reason;
    if (::close(fdOf(std::exchange(handle_, -1))) != 0) return fail(errno);
    lock = std::move(taken);
    return {};
}

std::string SafeReplace::replace() {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errno);
    temporary_.clear();
    folderFlushFailure_ = flushFolder(folderOfPath(target_));
    return {};
}

void SafeReplace::discard() {
    if (handle_ >= 0) ::close(fdOf(std::exchange(handle_, -1)));
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

std::string flushFolder(const std::string& nativeFolder) {
    const FileDescriptor folder(::open(nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 || ::fsync(folder.get()) != 0) return systemReason(errno);
    return {};
}

}  // namespace kolmar::platform
