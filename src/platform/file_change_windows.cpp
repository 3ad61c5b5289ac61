// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: files opened with CreateFileW sharing reading, writing and deletion, so that the
// add-on may keep the database open for reading meanwhile and the changed file may take the
// old one's place while this program still holds the old one; the advisory lock a byte-range
// lock (LockFileEx) far beyond the data, which no reader of the file meets; the changed file put
// on the disk by FlushFileBuffers, given the old file's attributes and access control list, and
// renamed over the old one with POSIX semantics, the old one still open for reading here. (Neither
// ReplaceFileW, which would keep them itself, nor MoveFileExW can replace a file that is open.)
#include "platform/file_change.h"

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/wide_path.h"
#include "platform/windows_file_time.h"

namespace kolmar::platform {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The advisory lock: one byte at this offset. Below it lie every byte a Jet file can hold and
// the ranges Jet locks; a probe of another program's locks covers what lies below it.
constexpr std::uint64_t kLockOffset = 0x7FFFFFFF00000000;

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t heldHandle(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(handle);
}

std::string lastReason() { return windowsReason(GetLastError()); }

OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return overlapped;
}

std::optional<FileStatus> statusOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandle(handle, &info) ||
        !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        return std::nullopt;
    FILETIME changed{static_cast<DWORD>(basic.ChangeTime.QuadPart & 0xFFFFFFFF),
                     static_cast<DWORD>(static_cast<std::uint64_t>(basic.ChangeTime.QuadPart) >> 32)};
    return FileStatus{(std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
                      timespecFromFileTime(info.ftLastWriteTime), timespecFromFileTime(changed),
                      {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow}};
}

bool readAtHandle(HANDLE handle, std::vector<std::uint8_t>& out, std::size_t size, std::uint64_t offset) {
    out.resize(size);
    std::size_t got = 0;
    while (got < size) {
        OVERLAPPED where = at(offset + got);
        DWORD count = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size - got, 0x40000000));
        if (!ReadFile(handle, out.data() + got, wanted, &count, &where) || count == 0) return false;
        got += count;
    }
    return true;
}

HANDLE openForReading(const std::string& nativePath) {
    return CreateFileW(widePath(nativePath).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::optional<FileStatus> fileStatus(const std::string& nativePath) {
    HANDLE handle = CreateFileW(widePath(nativePath).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const std::optional<FileStatus> status = statusOfHandle(handle);
    CloseHandle(handle);
    return status;
}

// Links to files are rare on Windows and their targets may not be spelt in the ANSI code page:
// the path is used as given.
std::string resolvedPath(const std::string& nativePath) { return nativePath; }

FileImage::~FileImage() {
    if (handle_ >= 0) CloseHandle(handleOf(handle_));
}

// The file is read into memory rather than mapped: a file with a mapped view cannot be replaced.
std::string FileImage::open(const std::string& nativePath) {
    path_ = nativePath;
    handle_ = heldHandle(openForReading(nativePath));
    if (handle_ < 0) return lastReason();
    const std::optional<FileStatus> status = statusOfHandle(handleOf(handle_));
    if (!status) return lastReason();
    status_ = *status;
    if (status_.size == 0) return "the file is empty";
    if (!readAtHandle(handleOf(handle_), copy_, static_cast<std::size_t>(status_.size), 0)) return lastReason();
    bytes_ = copy_;
    return {};
}

std::optional<FileStatus> FileImage::statusNow() const {
    if (handle_ < 0) return std::nullopt;
    return statusOfHandle(handleOf(handle_));
}

void FileImage::close() {
    if (handle_ >= 0) CloseHandle(handleOf(std::exchange(handle_, -1)));
}

bool fileHolds(const std::string& nativePath, std::span<const std::uint8_t> bytes) {
    HANDLE handle = openForReading(nativePath);
    if (handle == INVALID_HANDLE_VALUE) return false;
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::vector<std::uint8_t> piece;
    bool same = true;
    for (std::size_t offset = 0; same && offset < bytes.size(); offset += kPiece) {
        const std::size_t length = std::min(kPiece, bytes.size() - offset);
        same = readAtHandle(handle, piece, length, offset) && std::memcmp(piece.data(), bytes.data() + offset, length) == 0;
    }
    CloseHandle(handle);
    return same;
}

std::string FileLock::open(const std::string& nativePath) {
    close();
    handle_ = heldHandle(openForReading(nativePath));
    return handle_ < 0 ? lastReason() : std::string();
}

bool FileLock::readStart(std::vector<std::uint8_t>& out, std::size_t size) const {
    return readAtHandle(handleOf(handle_), out, size, 0);
}

// Windows gives a replaced file's owner and security to the file that replaces it: neither the
// owner nor the group stands in the way.
std::optional<FileLock::Ownership> FileLock::ownership() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handleOf(handle_), &info)) return std::nullopt;
    Ownership owner;
    owner.links = info.nNumberOfLinks;
    owner.identity = {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    return owner;
}

std::string FileLock::lock() {
    OVERLAPPED where = at(kLockOffset);
    if (LockFileEx(handleOf(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) return {};
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? "busy" : windowsReason(error);
}

void FileLock::close() {
    if (handle_ >= 0) CloseHandle(handleOf(std::exchange(handle_, -1)));
}

// Jet holds byte-range locks in its lock file (one per user of the database) and in the
// database while it has it open; an exclusive lock of every byte below the advisory lock's,
// tried and given back at once, fails while any of them is held.
bool lockedByAnotherProgram(const std::string& nativePath) {
    HANDLE handle = openForReading(nativePath);
    if (handle == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED where = at(0);
    const DWORD low = static_cast<DWORD>(kLockOffset & 0xFFFFFFFF), high = static_cast<DWORD>(kLockOffset >> 32);
    const bool free = LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, low, high, &where);
    if (free) UnlockFileEx(handle, 0, low, high, &where);
    CloseHandle(handle);
    return !free;
}

WriteAccess writeAccess(const std::string& nativePath, bool folder) {
    const std::wstring wide = widePath(nativePath);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return folder ? WriteAccess::ReadOnly : WriteAccess::Missing;
    if (!folder && (attributes & FILE_ATTRIBUTE_READONLY)) return WriteAccess::ReadOnly;
    // The security of the file or folder decides (Program Files: administrators alone): a file
    // opened for writing, or one made in the folder and deleted when closed, shows it.
    HANDLE probe = folder ? CreateFileW((wide + L"\\.kolmar-write-probe").c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr)
                          : CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return WriteAccess::Writable;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_WRITE_PROTECT) return WriteAccess::ReadOnlyMount;
    if (error == ERROR_ACCESS_DENIED) return WriteAccess::ReadOnly;
    return WriteAccess::Writable;  // held open elsewhere: that is told later
}

char markAgainstChange(const std::string&) { return 0; }

bool mountedOnItsOwn(const std::string&, const std::string&) { return false; }

long currentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

bool processRuns(long processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
    DWORD code = 0;
    const bool runs = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return runs;
}

long localTimeOffset(std::time_t time) {
    std::tm local{};
    if (localtime_s(&local, &time) != 0) return 0;
    return static_cast<long>(_mkgmtime(&local) - time);
}

// The folder's entries flushed as NTFS flushes a folder opened for writing; a file system or a
// system that does not (Wine, FAT) is not asked again: the changed file itself is on the disk.
std::string flushFolder(const std::string& nativeFolder) {
    HANDLE folder = CreateFileW(widePath(nativeFolder).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return {};
    FlushFileBuffers(folder);
    CloseHandle(folder);
    return {};
}

NewFile::~NewFile() {
    if (handle_ >= 0) CloseHandle(handleOf(handle_));
    if (!path_.empty() && !replaced_) DeleteFileW(widePath(path_).c_str());
}

std::string NewFile::create(const std::string& nativePath) {
    if (handle_ >= 0) return windowsReason(ERROR_ALREADY_EXISTS);  // made already
    const std::intptr_t handle = heldHandle(CreateFileW(widePath(nativePath).c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                     nullptr));
    if (handle < 0) return lastReason();
    handle_ = handle;
    path_ = nativePath;
    return {};
}

// The old file's attributes (archive, hidden, ...; a read-only file was refused before) and its
// access control list. A file system without access control lists (FAT) has none to keep.
std::string NewFile::keepMetadataOf(const FileImage& original) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handleOf(original.handle_), &info)) return lastReason();
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = (info.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) | FILE_ATTRIBUTE_NORMAL;
    if (basic.FileAttributes != FILE_ATTRIBUTE_NORMAL) basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
    if (!SetFileInformationByHandle(handleOf(handle_), FileBasicInfo, &basic, sizeof basic))
        return "its attributes cannot be kept (" + lastReason() + ")";
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD read = GetSecurityInfo(handleOf(original.handle_), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                       nullptr, &list, nullptr, &descriptor);
    if (read == ERROR_NOT_SUPPORTED || read == ERROR_INVALID_FUNCTION) return {};
    if (read != ERROR_SUCCESS) return "its access control list cannot be read (" + windowsReason(read) + ")";
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    // An inherited list stays inherited; an own one is kept as the old file's own.
    const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED)
                                                                        ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                        : UNPROTECTED_DACL_SECURITY_INFORMATION);
    const DWORD written = SetSecurityInfo(handleOf(handle_), SE_FILE_OBJECT, what, nullptr, nullptr, list, nullptr);
    LocalFree(descriptor);
    if (written != ERROR_SUCCESS && written != ERROR_NOT_SUPPORTED)
        return "its access control list cannot be kept (" + windowsReason(written) + ")";
    return {};
}

std::string NewFile::copyOf(const FileImage& original) {
    return writeAt(original.bytes().data(), original.bytes().size(), 0);
}

std::string NewFile::writeAt(const std::uint8_t* data, std::size_t length, std::uint64_t offset) {
    for (std::size_t done = 0; done < length;) {
        OVERLAPPED where = at(offset + done);
        DWORD written = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(length - done, 0x40000000));
        if (!WriteFile(handleOf(handle_), data + done, wanted, &written, &where)) return lastReason();
        if (written == 0) return windowsReason(ERROR_DISK_FULL);
        done += written;
    }
    return {};
}

std::string NewFile::flush() { return FlushFileBuffers(handleOf(handle_)) ? std::string() : lastReason(); }

bool NewFile::readAt(std::vector<std::uint8_t>& out, std::size_t size, std::uint64_t offset) const {
    return readAtHandle(handleOf(handle_), out, size, offset);
}

std::string NewFile::lockAndClose(FileLock& lock) {
    OVERLAPPED where = at(kLockOffset);
    if (!LockFileEx(handleOf(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where))
        return lastReason();
    // The lock belongs to the open file, which a second handle keeps open.
    HANDLE second = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handleOf(handle_), GetCurrentProcess(), &second, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return lastReason();
    FileLock taken;
    taken.handle_ = heldHandle(second);
    CloseHandle(handleOf(std::exchange(handle_, -1)));
    lock = std::move(taken);
    return {};
}

namespace {

// FILE_RENAME_INFO with its flags (Windows 10 1607 and later), and its class.
struct RenameInformation {
    DWORD flags;
    HANDLE rootDirectory;
    DWORD nameLength;  // in bytes
    WCHAR name[1];
};
constexpr auto kRenameInformationEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kReplaceIfExists = 0x1;
constexpr DWORD kPosixSemantics = 0x2;

// Moves the open file over `target` as POSIX systems rename: the file that was there may still be
// open (this program reads it while it writes the new one; each of its handles shares deletion).
bool renameOver(HANDLE file, const std::wstring& target) {
    std::vector<std::uint8_t> buffer(sizeof(RenameInformation) + target.size() * sizeof(WCHAR));
    auto* information = reinterpret_cast<RenameInformation*>(buffer.data());
    information->flags = kReplaceIfExists | kPosixSemantics;
    information->nameLength = static_cast<DWORD>(target.size() * sizeof(WCHAR));
    std::memcpy(information->name, target.data(), information->nameLength);
    return SetFileInformationByHandle(file, kRenameInformationEx, information, static_cast<DWORD>(buffer.size()));
}

}  // namespace

// Before Windows 10, which cannot rename over a file open elsewhere, MoveFileExW does it once
// nothing holds the old file open.
std::string NewFile::replace(const std::string& nativeTarget) {
    const std::wstring target = widePath(nativeTarget);
    HANDLE file = CreateFileW(widePath(path_).c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lastReason();
    const bool renamed = renameOver(file, target);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!renamed && !MoveFileExW(widePath(path_).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return windowsReason(error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ? GetLastError() : error);
    replaced_ = true;
    return {};
}

}  // namespace kolmar::platform
