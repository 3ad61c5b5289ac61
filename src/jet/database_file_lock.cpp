// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/database_file_lock.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "jet/writer/change_refusal.h"
#include "jet/writer/header_page.h"
#include "platform/error.h"
#include "platform/file_descriptor.h"

namespace kolmar::jet::detail {

namespace {

// The Jet lock file of a database: its name with the extension ".ldb".
std::string lockFileOf(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    const std::size_t dot = file.find_last_of('.');
    const std::size_t stemEnd = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? file.size() : dot;
    return file.substr(0, stemEnd) + ".ldb";
}

// Whether another process holds a lock on any byte of the file.
bool lockedByAnother(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Whether the file is a mount of its own (a single file mounted into its folder, as a
// container's volume may be), over which no other file can be renamed. Told by the mounts the
// file and its folder lie on; false where the system does not tell them.
bool mountedOnItsOwn(const std::string& file) {
    struct statx ofFile {}, ofFolder {};
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_MNT_ID, &ofFile) != 0 ||
        ::statx(AT_FDCWD, folderOf(file).c_str(), 0, STATX_MNT_ID, &ofFolder) != 0)
        return false;
    if (!(ofFile.stx_mask & ofFolder.stx_mask & STATX_MNT_ID)) return false;
    return ofFile.stx_mnt_id != ofFolder.stx_mnt_id;
}

// Why the attributes of a file or folder keep a file in it from being replaced (chattr +i or
// +a: neither can the file be renamed over or removed, nor, in such a folder, any file in it);
// empty when it has neither or its file system has no such attributes. `what` names it.
std::string attributesAgainstChange(const std::string& path, const std::string& what) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {};
    int flags = 0;
    const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    if (!read) return {};
    const auto reason = [&](const std::string& mark, char letter) {
        return what + " is marked " + mark + " (chattr +" + letter + "), so that " +
               (what == "it" ? "a changed file cannot take its place" : "no file in it can be replaced") +
               "; remove the mark (chattr -" + letter + "), or keep the file unchanged with kolmar-cli --keep-database";
    };
    if (flags & FS_IMMUTABLE_FL) return reason("immutable", 'i');
    if (flags & FS_APPEND_FL) return reason("append-only", 'a');
    return {};
}

// Why a file or folder on a file system mounted read-only cannot be changed; `what` names it.
std::string readOnlyMount(const std::string& what) {
    return what + " lies on a file system mounted read-only; mount it writable, or keep the file unchanged with "
                  "kolmar-cli --keep-database";
}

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

std::string folderOf(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : file.substr(0, slash);
}

std::string linkedFile(const std::string& file) {
    char* resolved = ::realpath(file.c_str(), nullptr);
    if (!resolved) return file;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

std::string openElsewhere(const std::string& file) {
    for (const std::string& lockFile : {lockFileOf(file), lockFileOf(linkedFile(file))})
        if (lockedByAnother(lockFile))
            return "it is open in another program (its lock file " + lockFile.substr(lockFile.find_last_of('/') + 1) +
                   " is held)";
    if (lockedByAnother(file)) return "it is open in another program (it holds a lock on the file)";
    return {};
}

FileChangeLock::~FileChangeLock() {
    if (fd_ >= 0) ::close(fd_);
}

void FileChangeLock::acquire(const std::string& nativeFile, const std::string& displayName, bool writesFile) {
    const auto refuse = [&](const std::string& reason) { throw writer::changeRefusal(displayName, reason); };
    const std::string folder = folderOf(linkedFile(nativeFile));
    if (::faccessat(AT_FDCWD, nativeFile.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == ENOENT) refuse("the file no longer exists");
        if (errno == EROFS) refuse(readOnlyMount("it"));
        if (const std::string reason = attributesAgainstChange(nativeFile, "it"); !reason.empty()) refuse(reason);
        refuse("the file is read-only");
    }
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        if (errno == EROFS) refuse(readOnlyMount("its folder"));
        if (const std::string reason = attributesAgainstChange(folder, "its folder"); !reason.empty()) refuse(reason);
        refuse("its folder is read-only");
    }
    if (!writesFile || fd_ >= 0) return;

    platform::FileDescriptor fd(::open(nativeFile.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0) refuse(std::strerror(errno));
    // The changed file takes the place of this name only: the file's other names (hard links)
    // would keep the old contents.
    if (status.st_nlink > 1)
        refuse("it has " + std::to_string(status.st_nlink) +
               " names (hard links), and a changed file would take the place of this one only, the others keeping "
               "the old contents; copy it to a file of its own, or keep the file unchanged with kolmar-cli "
               "--keep-database");
    // The changed file replaces this one: only the owner or the administrator can give it the
    // same owner, and only a member of the file's group or the administrator its group.
    if (status.st_uid != ::geteuid() && ::geteuid() != 0) refuse("it belongs to another user, and a changed file could not keep its owner");
    if (!mayGiveGroup(status.st_gid))
        refuse("it belongs to group " + groupName(status.st_gid) +
               ", of which this user is not a member, and a changed file could not keep its group; run as a member "
               "of that group, or keep the file unchanged with kolmar-cli --keep-database");
    for (const auto& [path, what] : {std::pair{nativeFile, "it"}, std::pair{folder, "its folder"}})
        if (const std::string reason = attributesAgainstChange(path, what); !reason.empty()) refuse(reason);
    writer::Bytes header;
    if (!platform::readWhole(fd.get(), header, writer::kPageSize)) refuse("its first page cannot be read");
    writer::Page page;
    std::copy(header.begin(), header.end(), page.begin());
    writer::checkPagesCanChange(page, displayName);
    if (mountedOnItsOwn(linkedFile(nativeFile))) refuse("it is mounted on its own, and a changed file cannot take its place");
    if (const std::string reason = openElsewhere(nativeFile); !reason.empty()) refuse(reason);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) refuse("another run of this program is changing it");
        refuse(std::strerror(errno));
    }
    // Another run that put its changed file in place since the file was opened has given up
    // the lock on the old one: the lock taken is then on a file that is no longer the database.
    struct stat named {};
    if (::stat(nativeFile.c_str(), &named) != 0 || named.st_dev != status.st_dev || named.st_ino != status.st_ino)
        refuse("another run of this program has changed it meanwhile; start the run again");
    fd_ = fd.release();
}

}  // namespace kolmar::jet::detail
