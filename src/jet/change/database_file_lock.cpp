// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/change/database_file_lock.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "jet/change/write_refusal.h"
#include "jet/format/change_refusal.h"
#include "jet/format/header_page.h"
#include "platform/error.h"
#include "platform/safe_replace.h"

namespace kolmar::jet::change {

namespace {

// The Jet lock file of a database: its name with the extension ".ldb".
std::string lockFileOf(const std::string& file) {
    const std::size_t slash = file.find_last_of(platform::kPathSeparators);
    const std::size_t dot = file.find_last_of('.');
    const std::size_t stemEnd = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? file.size() : dot;
    return file.substr(0, stemEnd) + ".ldb";
}

// Why the attributes of a file or folder keep a file in it from being replaced (chattr +i or
// +a: neither can the file be renamed over or removed, nor, in such a folder, any file in it);
// empty when it has neither or its file system has no such attributes. `what` names it.
std::string attributesAgainstChange(const std::string& path, const std::string& what) {
    const auto reason = [&](const std::string& mark, char letter) {
        return what + " is marked " + mark + " (chattr +" + letter + "), so that " +
               (what == "it" ? "a changed file cannot take its place" : "no file in it can be replaced") +
               "; remove the mark (chattr -" + letter + "), or keep the file unchanged with kolmar-cli --keep-database";
    };
    switch (platform::markAgainstChange(path)) {
        case 'i': return reason("immutable", 'i');
        case 'a': return reason("append-only", 'a');
        default: return {};
    }
}

// Why a file or folder on a file system mounted read-only cannot be changed; `what` names it.
std::string readOnlyMount(const std::string& what) {
    return what + " lies on a file system mounted read-only; mount it writable, or keep the file unchanged with "
                  "kolmar-cli --keep-database";
}

}  // namespace

std::string linkedFile(const std::string& file) { return platform::resolvedPath(file); }

std::string openElsewhere(const std::string& file) {
    for (const std::string& lockFile : {lockFileOf(file), lockFileOf(linkedFile(file))})
        if (platform::lockedByAnotherProgram(lockFile))
            return "it is open in another program (its lock file " +
                   lockFile.substr(lockFile.find_last_of(platform::kPathSeparators) + 1) +
                   " is held)";
    if (platform::lockedByAnotherProgram(file)) return "it is open in another program (it holds a lock on the file)";
    return {};
}

FileChangeLock::~FileChangeLock() = default;

bool FileChangeLock::held() const {
    const std::lock_guard<std::mutex> guard(mutex_);
    return lock_.isOpen();
}

void FileChangeLock::moveTo(platform::FileLock lock) {
    const std::lock_guard<std::mutex> guard(mutex_);
    lock_ = std::move(lock);
}

void FileChangeLock::release() {
    const std::lock_guard<std::mutex> guard(mutex_);
    lock_.close();
}

void FileChangeLock::acquire(const std::string& nativeFile, const std::string& displayName, bool writesFile) {
    const auto refuse = [&](const std::string& reason) { throw format::changeRefusal(displayName, reason); };
    const std::string folder = platform::folderOfPath(linkedFile(nativeFile));
    using platform::WriteAccess;
    if (const WriteAccess access = platform::writeAccess(nativeFile, false); access != WriteAccess::Writable) {
        if (access == WriteAccess::Missing) refuse("the file no longer exists");
        if (access == WriteAccess::ReadOnlyMount) refuse(readOnlyMount("it"));
        if (const std::string reason = attributesAgainstChange(nativeFile, "it"); !reason.empty()) refuse(reason);
        refuse(change::fileNotWritable(access));
    }
    if (const WriteAccess access = platform::writeAccess(folder, true); access != WriteAccess::Writable) {
        if (access == WriteAccess::ReadOnlyMount) refuse(readOnlyMount("its folder"));
        if (const std::string reason = attributesAgainstChange(folder, "its folder"); !reason.empty()) refuse(reason);
        refuse(change::folderNotWritable(access));
    }
    if (!writesFile || held()) return;

    platform::FileLock fd;
    if (const std::string reason = fd.open(nativeFile); !reason.empty()) refuse(reason);
    const std::optional<platform::FileLock::Ownership> status = fd.ownership();
    if (!status) refuse("its owner cannot be told");
    // The changed file takes the place of this name only: the file's other names (hard links)
    // would keep the old contents.
    if (status->links > 1)
        refuse("it has " + std::to_string(status->links) +
               " names (hard links), and a changed file would take the place of this one only, the others keeping "
               "the old contents; copy it to a file of its own, or keep the file unchanged with kolmar-cli "
               "--keep-database");
    // The changed file replaces this one: only the owner or the administrator can give it the
    // same owner, and only a member of the file's group or the administrator its group.
    if (status->otherOwner) refuse("it belongs to another user, and a changed file could not keep its owner");
    if (status->foreignGroup)
        refuse("it belongs to group " + status->groupName +
               ", of which this user is not a member, and a changed file could not keep its group; run as a member "
               "of that group, or keep the file unchanged with kolmar-cli --keep-database");
    for (const auto& [path, what] : {std::pair{nativeFile, "it"}, std::pair{folder, "its folder"}})
        if (const std::string reason = attributesAgainstChange(path, what); !reason.empty()) refuse(reason);
    format::Bytes header;
    if (!fd.readStart(header, format::kPageSize)) refuse("its first page cannot be read");
    format::Page page;
    std::copy(header.begin(), header.end(), page.begin());
    format::checkPagesCanChange(page, displayName);
    const std::string linked = linkedFile(nativeFile);
    if (platform::mountedOnItsOwn(linked, platform::folderOfPath(linked)))
        refuse("it is mounted on its own, and a changed file cannot take its place");
    if (const std::string reason = openElsewhere(nativeFile); !reason.empty()) refuse(reason);
    if (const std::string reason = fd.lock(); !reason.empty()) {
        if (reason == "busy") refuse("another run of this program is changing it");
        refuse(reason);
    }
    // Another run that put its changed file in place since the file was opened has given up
    // the lock on the old one: the lock taken is then on a file that is no longer the database.
    const std::optional<platform::FileStatus> named = platform::fileStatus(nativeFile);
    if (!named || named->identity != status->identity)
        refuse("another run of this program has changed it meanwhile; start the run again");
    moveTo(std::move(fd));
}

}  // namespace kolmar::jet::change
