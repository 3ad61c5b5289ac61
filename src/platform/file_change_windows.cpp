// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: files opened with CreateFileW sharing reading, writing and deletion, so that the
// add-on may keep the database open for reading meanwhile and the changed file may take the
// old one's place while this program still holds the old one; the advisory lock a byte-range
// lock (LockFileEx) far beyond the data, which no reader of the file meets.
#include "platform/file_change.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/wide_path.h"
#include "platform/windows_file_io.h"
#include "platform/windows_file_time.h"

namespace kolmar::platform {

namespace {

// The advisory lock: one byte at this offset. Below it lie every byte a Jet file can hold and
// the ranges Jet locks; a probe of another program's locks covers what lies below it.
constexpr std::uint64_t kLockOffset = 0x7FFFFFFF00000000;

std::string lastReason() { return windowsReason(GetLastError()); }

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
    OVERLAPPED where = positionAt(kLockOffset);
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
    OVERLAPPED where = positionAt(0);
    const DWORD low = static_cast<DWORD>(kLockOffset & 0xFFFFFFFF), high = static_cast<DWORD>(kLockOffset >> 32);
    const bool free = LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, low, high, &where);
    if (free) UnlockFileEx(handle, 0, low, high, &where);
    CloseHandle(handle);
    return !free;
}

WriteAccess writeAccess(const std::string& nativePath, bool folder) {
    const std::wstring wide = widePath(nativePath);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return folder ? WriteAccess::NotPermitted : WriteAccess::Missing;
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
    if (error == ERROR_ACCESS_DENIED) return WriteAccess::NotPermitted;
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

}  // namespace kolmar::platform
