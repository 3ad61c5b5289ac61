// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: files opened with CreateFileW, sharing reading, writing and deletion with every
// other program, so that a file the user has open elsewhere can still be read.
#include "platform/regular_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "platform/wide_path.h"
#include "platform/windows_file_time.h"

namespace kolmar::platform {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What is in a file's place when it is not a file on a disk; empty for one.
std::string notRegularFileReason(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info) {
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a folder";
    switch (GetFileType(handle)) {
        case FILE_TYPE_DISK: return {};
        case FILE_TYPE_PIPE: return "it is a named pipe";
        case FILE_TYPE_CHAR: return "it is a device";
        default: return "it is not a regular file";
    }
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace

std::optional<FileIdentity> fileIdentity(const std::string& nativePath) {
    // Neither reading nor writing is asked for, so that a file open elsewhere answers too.
    HANDLE handle = CreateFileW(widePath(nativePath).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!known) return std::nullopt;
    return identityOf(info);
}

RegularFileReader::RegularFileReader(const std::string& nativePath) {
    // Folders open only with backup semantics; they are opened so that the reason can say it.
    HANDLE handle = CreateFileW(widePath(nativePath).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        missing_ = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        reason_ = windowsReason(error);
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        reason_ = windowsReason(GetLastError());
    } else {
        reason_ = notRegularFileReason(handle, info);
        notRegular_ = !reason_.empty();
    }
    if (!reason_.empty()) {
        CloseHandle(handle);
        return;
    }
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd_ < 0) {
        reason_ = "the C runtime has no descriptor left for it";
        CloseHandle(handle);
        return;
    }
    handle_ = handle;
    size_ = static_cast<off_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    modified_ = timespecFromFileTime(info.ftLastWriteTime);
    identity_ = identityOf(info);
}

RegularFileReader::~RegularFileReader() {
    if (fd_ >= 0) _close(fd_);  // closes the handle too
}

ssize_t RegularFileReader::read(char* data, std::size_t size) {
    DWORD count = 0;
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!ReadFile(static_cast<HANDLE>(handle_), data, wanted, &count, nullptr)) {
        errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(count);
}

ssize_t RegularFileReader::readAt(std::uint64_t offset, void* data, std::size_t size) const {
    std::size_t got = 0;
    while (got < size) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>((offset + got) & 0xFFFFFFFF);
        at.OffsetHigh = static_cast<DWORD>((offset + got) >> 32);
        DWORD count = 0;
        const DWORD wanted = size - got > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size - got);
        if (!ReadFile(static_cast<HANDLE>(handle_), static_cast<char*>(data) + got, wanted, &count, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            errno = EIO;
            return -1;
        }
        if (count == 0) break;
        got += count;
    }
    return static_cast<ssize_t>(got);
}

}  // namespace kolmar::platform
