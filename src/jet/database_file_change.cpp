#include "jet/database_file_change.h"

// glib must come before libmdb's header, which includes it inside an extern "C" block.
#include <glib.h>
#include <mdbtools.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <ctime>
#include <vector>

#include "jet/reader/jet_file.h"
#include "jet/writer/header_page.h"
#include "jet/writer/jet_writer.h"
#include "jet/writer/table_replacement.h"
#include "platform/error.h"
#include "platform/unicode_text.h"

namespace kolmar::jet::detail {

namespace {

std::string folderOf(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : file.substr(0, slash);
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

bool readWhole(int fd, writer::Bytes& out, std::size_t size) {
    out.resize(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, out.data() + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The values of the first column of a table as libmdb reads them (UTF-8); raises a text
// when libmdb cannot read the table.
std::vector<std::string> libmdbFirstColumn(const std::string& file, const std::string& table) {
    MdbHandle* mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
    if (!mdb) throw std::string("libmdb cannot open it");
    std::vector<std::string> values;
    std::string failure;
    if (!mdb_read_catalog(mdb, MDB_TABLE)) failure = "libmdb cannot read its catalog";
    MdbTableDef* definition =
        failure.empty() ? mdb_read_table_by_name(mdb, const_cast<gchar*>(table.c_str()), MDB_TABLE) : nullptr;
    if (failure.empty() && !definition) failure = "libmdb finds no table " + table;
    if (definition) {
        if (!mdb_read_columns(definition) || definition->num_cols < 1) {
            failure = "libmdb cannot read the columns of table " + table;
        } else {
            std::vector<char> value(MDB_BIND_SIZE);
            int length = 0;
            mdb_rewind_table(definition);
            mdb_bind_column(definition, 1, value.data(), &length);
            while (mdb_fetch_row(definition)) values.emplace_back(value.data(), static_cast<std::size_t>(length));
        }
        mdb_free_tabledef(definition);
    }
    mdb_close(mdb);
    if (!failure.empty()) throw failure;
    return values;
}

}  // namespace

FileChangeLock::~FileChangeLock() {
    if (fd_ >= 0) ::close(fd_);
}

void FileChangeLock::acquire(const std::string& nativeFile, const std::string& displayName, bool writesFile) {
    const auto refuse = [&](const std::string& reason) {
        throw Error("Cannot modify database '" + displayName + "': " + reason + ".");
    };
    if (::faccessat(AT_FDCWD, nativeFile.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == ENOENT) refuse("the file no longer exists");
        refuse("the file is read-only");
    }
    if (::faccessat(AT_FDCWD, folderOf(nativeFile).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        refuse("its folder is read-only");
    if (!writesFile || fd_ >= 0) return;

    FileDescriptor fd(::open(nativeFile.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0) refuse(std::strerror(errno));
    // The changed file replaces this one: only the owner or the administrator can give it the
    // same owner.
    if (status.st_uid != ::geteuid() && ::geteuid() != 0) refuse("it belongs to another user, and a changed file could not keep its owner");
    writer::Bytes header;
    if (!readWhole(fd.get(), header, writer::kPageSize)) refuse("its first page cannot be read");
    writer::Page page;
    std::copy(header.begin(), header.end(), page.begin());
    if (writer::get32(page.data() + writer::kVersionOffset) != writer::kJet4Version)
        refuse("only Jet 4 (Access 2000 to 2003) files are changed");
    if (writer::databaseKey(page) != 0) refuse("it is encrypted");
    if (writer::hasDatabasePassword(page)) refuse("it is protected by a database password");
    const std::string lockFile = lockFileOf(nativeFile);
    if (lockedByAnother(lockFile))
        refuse("it is open in another program (its lock file " + lockFile.substr(lockFile.find_last_of('/') + 1) +
               " is held)");
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) refuse("another run of this program is changing it");
        refuse(std::strerror(errno));
    }
    fd_ = fd.release();
}

void replaceTableInFile(const std::string& nativeFile, const std::string& displayName, const writer::TableDef& table,
                        const std::vector<std::vector<writer::Cell>>& rows) {
    const std::string tableName = platform::utf8FromUtf16(table.name);
    const auto fail = [&](const std::string& reason) {
        throw Error("Cannot write table " + tableName + " into the database '" + displayName + "': " + reason + ".");
    };
    writer::Bytes before;
    struct stat status {};
    {
        FileDescriptor fd(::open(nativeFile.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0) fail(std::strerror(errno));
        if (!readWhole(fd.get(), before, static_cast<std::size_t>(status.st_size))) fail("the file cannot be read whole");
    }
    const writer::ChangedFile changed =
        writer::replaceTable(before, displayName, table, rows, writer::oleDate(std::time(nullptr)));

    const std::string temporary = folderOf(nativeFile) + "/." + nativeFile.substr(nativeFile.find_last_of('/') + 1) +
                                  "." + std::to_string(::getpid()) + ".new";
    FileDescriptor fd(::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) fail(std::strerror(errno));
    struct Discard {
        const std::string& path;
        bool keep = false;
        ~Discard() {
            if (!keep) ::unlink(path.c_str());
        }
    } discard{temporary};
    const auto failWith = [&](int error) { fail(std::strerror(error)); };

    if (::fchmod(fd.get(), status.st_mode & 07777) != 0) failWith(errno);
    // The owner is kept (the lock refused a file of another user unless run as administrator);
    // so is the group where the user may give it (a user may give only groups of their own).
    if (status.st_uid != ::geteuid() && ::fchown(fd.get(), status.st_uid, status.st_gid) != 0)
        fail(std::string("its owner cannot be kept (") + std::strerror(errno) + ")");
    if (status.st_uid == ::geteuid() && status.st_gid != ::getegid()) (void)::fchown(fd.get(), status.st_uid, status.st_gid);
    for (std::size_t written = 0; written < changed.image.size();) {
        const ssize_t n = ::write(fd.get(), changed.image.data() + written, changed.image.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failWith(errno);
        if (n == 0) failWith(ENOSPC);
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) failWith(errno);

    // The check: the bytes on the disk are those meant, pages outside the change are as they
    // were, and the table reads back with the engine's reader and with libmdb.
    writer::Bytes after;
    if (!readWhole(fd.get(), after, changed.image.size()) || after != changed.image)
        fail("the new file does not read back as written");
    for (std::size_t page = 0; page < before.size() / writer::kPageSize; ++page) {
        if (std::binary_search(changed.changedPages.begin(), changed.changedPages.end(), page)) continue;
        if (!std::equal(before.begin() + page * writer::kPageSize, before.begin() + (page + 1) * writer::kPageSize,
                        after.begin() + page * writer::kPageSize))
            fail("page " + std::to_string(page) + " changed outside the table");
    }
    std::vector<std::string> expected;
    for (const std::vector<writer::Cell>& row : rows)
        expected.push_back(platform::utf8FromUtf16(std::get<std::u16string>(row.at(0))));
    std::vector<std::string> read;
    {
        reader::JetFile file(temporary, displayName);
        const reader::FileTable* found = file.findTable(tableName);
        if (!found) fail("the new file has no table " + tableName);
        file.readRows(*found, [&read](std::vector<Value>& row) {
            read.push_back(std::holds_alternative<std::string>(row.at(0)) ? std::get<std::string>(row[0]) : std::string());
        });
    }
    if (read != expected) fail("the new file's table does not hold the rows written");
    try {
        std::vector<std::string> byLibmdb = libmdbFirstColumn(temporary, tableName);
        std::sort(byLibmdb.begin(), byLibmdb.end());
        std::sort(read.begin(), read.end());
        if (byLibmdb != read) fail("libmdb reads other rows from the new file's table");
    } catch (const std::string& reason) {
        fail(reason + " in the new file");
    }

    if (::close(fd.release()) != 0) failWith(errno);
    if (::rename(temporary.c_str(), nativeFile.c_str()) != 0) failWith(errno);
    discard.keep = true;
    FileDescriptor folder(::open(folderOf(nativeFile).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
}

}  // namespace kolmar::jet::detail
