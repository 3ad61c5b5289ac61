// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/database_file_change.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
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
#include <span>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <ctime>
#include <future>
#include <vector>

#include "jet/changed_objects.h"
#include "jet/writer/header_page.h"
#include "jet/writer/jet_writer.h"
#include "jet/writer/table_replacement.h"
#include "platform/error.h"
#include "platform/side_by_side.h"
#include "platform/unicode_text.h"

namespace kolmar::jet::detail {

namespace {

std::string folderOf(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : file.substr(0, slash);
}

// The file a path names, its symbolic links followed: the changed file is written beside it and
// renamed over it, so that a link to the database stays a link to the changed file. The path
// as given when it cannot be followed (opening it then gives the reason).
std::string linkedFile(const std::string& file) {
    char* resolved = ::realpath(file.c_str(), nullptr);
    if (!resolved) return file;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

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

// Why another program is taken to have the database open (empty when none): its Jet lock
// file is held, or it holds a lock on the database file itself. Jet puts the lock file beside
// the path it opened: beside a symbolic link to the file, or beside the file it names.
std::string openElsewhere(const std::string& file) {
    for (const std::string& lockFile : {lockFileOf(file), lockFileOf(linkedFile(file))})
        if (lockedByAnother(lockFile))
            return "it is open in another program (its lock file " + lockFile.substr(lockFile.find_last_of('/') + 1) +
                   " is held)";
    if (lockedByAnother(file)) return "it is open in another program (it holds a lock on the file)";
    return {};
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

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool readWhole(int fd, writer::Bytes& out, std::size_t size, std::size_t offset = 0) {
    out.resize(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, out.data() + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The database file, mapped: it is read where it lies, never copied whole into memory.
// `fail(reason)` raises the error when it cannot be.
struct MappedFile {
    template <typename Fail>
    MappedFile(const std::string& file, const Fail& fail) : descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (descriptor.get() < 0 || ::fstat(descriptor.get(), &status) != 0) fail(std::strerror(errno));
        const auto size = static_cast<std::size_t>(status.st_size);
        if (size == 0) fail("the file is empty");
        void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor.get(), 0);
        if (at == MAP_FAILED) fail(std::strerror(errno));
        bytes = {static_cast<const std::uint8_t*>(at), size};
    }
    ~MappedFile() { ::munmap(const_cast<std::uint8_t*>(bytes.data()), bytes.size()); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    FileDescriptor descriptor;
    struct stat status {};
    std::span<const std::uint8_t> bytes;
};

// New files that runs killed while writing left beside the database (".nd.mdb.<process>.new"
// of a process that no longer runs, or of this one: a killed run of the same number, as runs in
// a container often have, since this process writes one new file at a time) are removed.
void removeLeftovers(const std::string& folder, const std::string& prefix) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".new") != 0)
            continue;
        const std::string process = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        if (process.empty() || !std::all_of(process.begin(), process.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const long pid = std::strtol(process.c_str(), nullptr, 10);
        if (pid > 0 && (pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)))
            ::unlink(entry.path().c_str());
    }
}

}  // namespace

FileChangeLock::~FileChangeLock() {
    if (fd_ >= 0) ::close(fd_);
}

void FileChangeLock::acquire(const std::string& nativeFile, const std::string& displayName, bool writesFile) {
    const auto refuse = [&](const std::string& reason) {
        throw Error("Cannot modify database '" + displayName + "': " + reason + ".");
    };
    const std::string folder = folderOf(linkedFile(nativeFile));
    if (::faccessat(AT_FDCWD, nativeFile.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == ENOENT) refuse("the file no longer exists");
        if (const std::string reason = attributesAgainstChange(nativeFile, "it"); !reason.empty()) refuse(reason);
        refuse("the file is read-only");
    }
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        if (const std::string reason = attributesAgainstChange(folder, "its folder"); !reason.empty()) refuse(reason);
        refuse("its folder is read-only");
    }
    if (!writesFile || fd_ >= 0) return;

    FileDescriptor fd(::open(nativeFile.c_str(), O_RDONLY | O_CLOEXEC));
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
    if (!readWhole(fd.get(), header, writer::kPageSize)) refuse("its first page cannot be read");
    writer::Page page;
    std::copy(header.begin(), header.end(), page.begin());
    if (const std::string reason = writer::whyPagesCannotChange(page); !reason.empty()) refuse(reason);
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

void checkTableFits(const std::string& nativeFile, const std::string& displayName, const writer::TableDef& table) {
    const MappedFile mapped(linkedFile(nativeFile), [&](const std::string& reason) {
        throw Error("Cannot modify database '" + displayName + "': " + reason + ".");
    });
    (void)writer::replaceTable(mapped.bytes, displayName, table, {}, 0);
}

std::string replaceTableInFile(const std::string& givenFile, const std::string& displayName, const writer::TableDef& table,
                               const std::vector<std::vector<writer::Cell>>& rows, FileChangeLock& lock) {
    const std::string nativeFile = linkedFile(givenFile);
    const std::string tableName = platform::utf8FromUtf16(table.name);
    const auto fail = [&](const std::string& reason) {
        throw Error("Cannot write table " + tableName + " into the database '" + displayName + "': " + reason + ".");
    };
    const auto failWith = [&](int error) { fail(std::strerror(error)); };

    const MappedFile mapped(nativeFile, fail);
    const FileDescriptor& original = mapped.descriptor;
    const struct stat& status = mapped.status;
    const std::span<const std::uint8_t> before = mapped.bytes;
    const std::size_t size = before.size();
    // Jet stamps the objects it creates with the local time, as Access shows it.
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    const long offset = ::localtime_r(&now, &local) ? local.tm_gmtoff : 0;
    const writer::ChangedFile changed = writer::replaceTable(before, displayName, table, rows, writer::oleDate(now + offset));

    const std::string folder = folderOf(nativeFile);
    const std::string prefix = "." + nativeFile.substr(nativeFile.find_last_of('/') + 1) + ".";
    removeLeftovers(folder, prefix);
    const std::string temporary = folder + "/" + prefix + std::to_string(::getpid()) + ".new";
    FileDescriptor fd(::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) failWith(errno);
    struct Discard {
        const std::string& path;
        bool keep = false;
        ~Discard() {
            if (!keep) ::unlink(path.c_str());
        }
    } discard{temporary};

    if (::fchmod(fd.get(), status.st_mode & 07777) != 0) failWith(errno);
    // The owner and the group are kept (the lock refused a file of another user, or of a group
    // the user is not a member of, unless run as administrator).
    if (status.st_uid != ::geteuid() && ::fchown(fd.get(), status.st_uid, status.st_gid) != 0)
        fail(std::string("its owner cannot be kept (") + std::strerror(errno) + ")");
    if (status.st_uid == ::geteuid() && status.st_gid != ::getegid() && ::fchown(fd.get(), status.st_uid, status.st_gid) != 0)
        fail(std::string("its group cannot be kept (") + std::strerror(errno) + ")");
    // Its access control list (the group's bits of the mode are the list's mask: without the
    // list they would give the group what the mask allows) and its other extended attributes.
    if (::perm_copy_fd(nativeFile.c_str(), original.get(), temporary.c_str(), fd.get(), nullptr) != 0)
        fail(std::string("its access control list cannot be kept (") + std::strerror(errno) + ")");
    if (::attr_copy_fd(nativeFile.c_str(), original.get(), temporary.c_str(), fd.get(), nullptr, nullptr) != 0)
        fail(std::string("its extended attributes cannot be kept (") + std::strerror(errno) + ")");

    // The old file's bytes, copied by the system, then the changed pages over them.
    const auto writeAll = [&](const std::uint8_t* data, std::size_t length, off_t at) {
        for (std::size_t done = 0; done < length;) {
            const ssize_t n = ::pwrite(fd.get(), data + done, length - done, at + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failWith(errno);
            if (n == 0) failWith(ENOSPC);
            done += static_cast<std::size_t>(n);
        }
    };
    std::size_t copied = 0;
    while (copied < size) {
        loff_t from = static_cast<loff_t>(copied), to = static_cast<loff_t>(copied);
        const ssize_t n = ::copy_file_range(original.get(), &from, fd.get(), &to, size - copied, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) && copied == 0) break;
        if (n < 0) failWith(errno);
        if (n == 0) failWith(ENOSPC);
        copied += static_cast<std::size_t>(n);
    }
    if (copied < size) writeAll(before.data(), size, 0);
    for (std::size_t i = 0; i < changed.changedPages.size(); ++i)
        writeAll(changed.pages[i].data(), writer::kPageSize,
                 static_cast<off_t>(std::size_t{changed.changedPages[i]} * writer::kPageSize));
    if (::fsync(fd.get()) != 0) failWith(errno);

    // The check, its three parts side by side: every page on the disk is the changed one or,
    // outside the change, the old file's; the catalog, the permissions and the table read back
    // with the engine's reader and with libmdb as those of the old file with the table's rows
    // changed alone. Each part gives what it found wrong (empty when nothing).
    const auto checkPages = [&]() -> std::string {
        std::size_t next = 0;  // index into changedPages
        writer::Bytes bytes;
        for (std::uint32_t page = 0; page < changed.pageCount;) {
            const std::uint32_t count = std::min<std::uint32_t>(256, changed.pageCount - page);
            if (!readWhole(fd.get(), bytes, std::size_t{count} * writer::kPageSize, std::size_t{page} * writer::kPageSize))
                return "the new file does not read back";
            for (std::uint32_t k = 0; k < count; ++k, ++page) {
                const std::uint8_t* want = nullptr;
                if (next < changed.changedPages.size() && changed.changedPages[next] == page) {
                    want = changed.pages[next++].data();
                } else if (std::size_t{page} * writer::kPageSize < size) {
                    want = before.data() + std::size_t{page} * writer::kPageSize;
                } else {
                    return "page " + std::to_string(page) + " of the new file was never written";
                }
                if (std::memcmp(bytes.data() + std::size_t{k} * writer::kPageSize, want, writer::kPageSize) != 0)
                    return "page " + std::to_string(page) + " of the new file does not read back as written";
            }
        }
        return {};
    };
    std::vector<std::string> expected;
    for (const std::vector<writer::Cell>& row : rows)
        expected.push_back(platform::utf8FromUtf16(std::get<std::u16string>(row.at(0))));
    std::sort(expected.begin(), expected.end());
    // The catalog, the permissions and the table as a reader reads them from the old file and
    // from the new one (`read(fromNew)`), compared; a file that does not read fails the check.
    const auto compareRead = [&](const std::string& reader, const auto& read) -> std::string {
        ChangedObjects objects[2];
        for (const bool fromNew : {false, true}) {
            const std::string which = fromNew ? "the new file" : "the old file";
            try {
                objects[fromNew] = read(fromNew);
            } catch (const Error& error) {
                return which + " does not read (" + error.what() + ")";
            } catch (const std::string& reason) {
                return reason + " in " + which;
            }
        }
        return wrongInChange(objects[0], objects[1], tableName, expected, reader);
    };
    const auto checkReader = [&] {
        return compareRead("the engine's reader", [&](bool fromNew) {
            reader::JetFile file = fromNew ? reader::JetFile(temporary, displayName) : reader::JetFile(before, displayName);
            return objectsByEngine(file, tableName, fromNew);
        });
    };
    const auto checkLibmdb = [&] {
        return compareRead("libmdb", [&](bool fromNew) {
            return objectsByLibmdb(fromNew ? temporary : nativeFile, tableName, fromNew);
        });
    };
    std::future<std::string> byReader = platform::startBeside(checkReader);
    std::future<std::string> byLibmdb = platform::startBeside(checkLibmdb);
    for (const std::string& problem : {checkPages(), byReader.get(), byLibmdb.get()})
        if (!problem.empty()) fail(problem);

    // A program that opened the file meanwhile keeps it: the changed file does not replace it.
    if (const std::string reason = openElsewhere(givenFile); !reason.empty()) fail(reason);
    // The advisory lock, taken on the new file before it takes the old one's place, so that
    // another run finds it locked from the moment it is there.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) failWith(errno);
    FileDescriptor newLock(::dup(fd.get()));
    if (newLock.get() < 0) failWith(errno);
    if (::close(fd.release()) != 0) failWith(errno);
    if (::rename(temporary.c_str(), nativeFile.c_str()) != 0) failWith(errno);
    discard.keep = true;
    lock.moveTo(newLock.release());
    // The changed file is in place, and on the disk; the folder that names it is put there too.
    // When it cannot be, the change stands, but a power cut before the system writes the folder
    // out may bring back the old file.
    FileDescriptor folderHandle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderHandle.get() < 0 || ::fsync(folderHandle.get()) != 0)
        return "Table " + tableName + " was written into the database '" + displayName +
               "', but its folder could not be put on the disk (" + std::strerror(errno) +
               "): a power cut before the system writes it out may bring back the file as it was; run sync to write "
               "it out now.";
    return {};
}

}  // namespace kolmar::jet::detail
