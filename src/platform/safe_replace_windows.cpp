// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the temporary file made with CreateFileW beside the target (sharing reading and
// deletion), put on the disk by FlushFileBuffers, given the old file's attributes and access
// control list where the options keep them, and moved over the target by MoveFileExW with
// replacement and write-through, or, where the old file may be open, renamed over it with POSIX
// semantics. (ReplaceFileW, which would keep the metadata itself, cannot replace a file that is
// open.) The folder is then flushed as NTFS flushes a folder opened for writing.
#include "platform/safe_replace.h"

#include <windows.h>

#include <aclapi.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <utility>

#include "platform/file_change.h"
#include "platform/wide_path.h"
#include "platform/windows_file_io.h"
#include "platform/windows_file_time.h"

namespace kolmar::platform {

namespace {

std::wstring randomSuffix() {
    static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::wstring suffix;
    for (int i = 0; i < 6; ++i) suffix += kLetters[device() % (std::size(kLetters) - 1)];
    return suffix;
}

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
// open (each of this program's handles on it shares deletion).
bool renameOver(HANDLE file, const std::wstring& target) {
    std::vector<std::uint8_t> buffer(sizeof(RenameInformation) + target.size() * sizeof(WCHAR));
    auto* information = reinterpret_cast<RenameInformation*>(buffer.data());
    information->flags = kReplaceIfExists | kPosixSemantics;
    information->nameLength = static_cast<DWORD>(target.size() * sizeof(WCHAR));
    std::memcpy(information->name, target.data(), information->nameLength);
    return SetFileInformationByHandle(file, kRenameInformationEx, information, static_cast<DWORD>(buffer.size()));
}

}  // namespace

std::string SafeReplace::fail(int error) { return fail(error, windowsReason(static_cast<DWORD>(error))); }

// Links to files are rare on Windows and their targets may not be spelt in the ANSI code page:
// a link in the target's place is not followed.
std::string SafeReplace::checkTarget(const ReplaceOptions& options) {
    const DWORD attributes = GetFileAttributesW(widePath(target_).c_str());
    targetExists_ = attributes != INVALID_FILE_ATTRIBUTES;
    if (!targetExists_ || options.target == ReplaceOptions::Target::Unchecked) return {};
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && options.link == ReplaceOptions::Link::Replaced) return {};
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return fail(ERROR_ACCESS_DENIED, "it is a folder");
    // A read-only file stays: the move could replace it, writing it could not.
    if (attributes & FILE_ATTRIBUTE_READONLY) return fail(ERROR_ACCESS_DENIED);
    return {};
}

std::string SafeReplace::createTemporary(const ReplaceOptions& options) {
    const std::filesystem::path target(widePath(target_));
    const std::filesystem::path folder = target.parent_path();
    if (options.makeFolder && !folder.empty()) {
        std::error_code ignored;  // a folder that cannot be made shows when the file is created
        std::filesystem::create_directories(folder, ignored);
    }
    // Its access control list is written only where the old file's is kept.
    const DWORD access = GENERIC_READ | GENERIC_WRITE | (options.metadata == ReplaceOptions::Metadata::All ? WRITE_DAC : 0);
    const auto make = [&](const std::wstring& path) {
        HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;
        handle_ = heldHandle(handle);
        temporary_ = path;
        return true;
    };
    if (!options.temporaryPath.empty()) return make(widePath(options.temporaryPath)) ? std::string() : fail(GetLastError());
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (make((folder / (L"." + target.filename().wstring() + L".tmp-" + randomSuffix())).wstring())) return {};
        if (GetLastError() != ERROR_FILE_EXISTS) return fail(GetLastError());
    }
    return fail(ERROR_FILE_EXISTS);
}

// A new file has the security its folder gives it; the old one's is kept only with everything else.
std::string SafeReplace::keepMetadata(const ReplaceOptions& options) {
    return options.metadata == ReplaceOptions::Metadata::All ? keepMetadataOf(*options.original) : std::string();
}

// The old file's attributes (archive, hidden, ...; a read-only file was refused before) and its
// access control list. A file system without access control lists (FAT) has none to keep.
std::string SafeReplace::keepMetadataOf(const FileImage& original) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handleOf(original.handle_), &info)) return fail(GetLastError());
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = (info.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) | FILE_ATTRIBUTE_NORMAL;
    if (basic.FileAttributes != FILE_ATTRIBUTE_NORMAL) basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
    if (!SetFileInformationByHandle(handleOf(handle_), FileBasicInfo, &basic, sizeof basic)) {
        const DWORD error = GetLastError();
        return fail(error, "its attributes cannot be kept (" + windowsReason(error) + ")");
    }
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD read = GetSecurityInfo(handleOf(original.handle_), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                       nullptr, &list, nullptr, &descriptor);
    if (read == ERROR_NOT_SUPPORTED || read == ERROR_INVALID_FUNCTION) return {};
    if (read != ERROR_SUCCESS) return fail(read, "its access control list cannot be read (" + windowsReason(read) + ")");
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
        return fail(written, "its access control list cannot be kept (" + windowsReason(written) + ")");
    return {};
}

std::string SafeReplace::writeAt(const std::uint8_t* data, std::size_t size, std::uint64_t offset) {
    if (handle_ < 0) return fail(ERROR_INVALID_HANDLE);
    for (std::size_t done = 0; done < size;) {
        OVERLAPPED where = positionAt(offset + done);
        DWORD written = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size - done, 0x40000000));
        if (!WriteFile(handleOf(handle_), data + done, wanted, &written, &where)) return fail(GetLastError());
        if (written == 0) return fail(ERROR_DISK_FULL);
        done += written;
    }
    return {};
}

std::string SafeReplace::copyOf(const FileImage& original) {
    return writeAt(original.bytes().data(), original.bytes().size(), 0);
}

bool SafeReplace::readAt(std::vector<std::uint8_t>& out, std::size_t size, std::uint64_t offset) const {
    return readAtHandle(handleOf(handle_), out, size, offset);
}

std::string SafeReplace::flush() { return FlushFileBuffers(handleOf(handle_)) ? std::string() : fail(GetLastError()); }

std::string SafeReplace::close() {
    if (std::string reason = flush(); !reason.empty()) return reason;
    if (timeGiven_) {
        // A failure to set the time is ignored.
        const FILETIME written = fileTimeFromTimespec(time_);
        SetFileTime(handleOf(handle_), nullptr, nullptr, &written);
    }
    if (!CloseHandle(handleOf(std::exchange(handle_, -1)))) return fail(GetLastError());
    return {};
}

// The lock belongs to the open file, which the lock's own handle keeps open.
std::string SafeReplace::lockAndClose(FileLock& lock) {
    HANDLE second = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handleOf(handle_), GetCurrentProcess(), &second, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return fail(GetLastError());
    FileLock taken;
    taken.handle_ = heldHandle(second);
    if (std::string reason = taken.lock(); !reason.empty()) return reason;
    CloseHandle(handleOf(std::exchange(handle_, -1)));
    lock = std::move(taken);
    return {};
}

// Before Windows 10, which cannot rename over a file open elsewhere, MoveFileExW does it once
// nothing holds the old file open.
std::string SafeReplace::replace() {
    const std::wstring target = widePath(target_);
    bool renamed = false;
    DWORD renameError = ERROR_NOT_SUPPORTED;
    if (oldFileOpen_) {
        HANDLE file = CreateFileW(temporary_.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return fail(GetLastError());
        renamed = renameOver(file, target);
        renameError = GetLastError();
        CloseHandle(file);
    }
    if (!renamed && !MoveFileExW(temporary_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(renameError == ERROR_INVALID_PARAMETER || renameError == ERROR_NOT_SUPPORTED ? GetLastError()
                                                                                                  : renameError);
    temporary_.clear();
    folderFlushFailure_ = flushFolder(folderOfPath(target_));
    return {};
}

void SafeReplace::discard() {
    if (handle_ >= 0) CloseHandle(handleOf(std::exchange(handle_, -1)));
    if (!temporary_.empty()) {
        DeleteFileW(temporary_.c_str());
        temporary_.clear();
    }
}

// The folder's entries flushed as NTFS flushes a folder opened for writing; a file system or a
// system that does not (Wine, FAT) is not asked again: the file itself is on the disk.
std::string flushFolder(const std::string& nativeFolder) {
    HANDLE folder = CreateFileW(widePath(nativeFolder).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return {};
    FlushFileBuffers(folder);
    CloseHandle(folder);
    return {};
}

}  // namespace kolmar::platform
