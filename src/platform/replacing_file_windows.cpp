// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the temporary file is made with CreateFileW beside the target, written, flushed to
// the disk (FlushFileBuffers) and moved over the target by MoveFileExW, which replaces it and
// returns only once the move is on the disk.
#include "platform/replacing_file.h"

#include <windows.h>

#include <filesystem>
#include <random>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/temporary_file.h"
#include "platform/wide_path.h"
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

}  // namespace

ReplacingFile::ReplacingFile(const std::string& targetPath)
    : target_(targetPath), nativeTarget_(nativePath(targetPath)) {
    const std::filesystem::path target(widePath(nativeTarget_));
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) failCreating("it is a folder");
        // A read-only file stays: the move below could replace it, writing it could not.
        if (attributes & FILE_ATTRIBUTE_READONLY) failCreating(windowsReason(ERROR_ACCESS_DENIED));
    }

    const std::filesystem::path folder = target.parent_path();
    if (!folder.empty()) {
        std::error_code ignored;  // a folder that cannot be made shows when the file is created
        std::filesystem::create_directories(folder, ignored);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path temp = folder / (L"." + target.filename().wstring() + L".tmp-" + randomSuffix());
        HANDLE handle = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            handle_ = handle;
            nativeTemp_ = utf8FromWide(temp.wstring());  // UTF-8: the name the system gave back
            return;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) failCreating(windowsReason(GetLastError()));
    }
    failCreating(windowsReason(ERROR_FILE_EXISTS));
}

void ReplacingFile::write(const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(static_cast<HANDLE>(handle_), data, wanted, &written, nullptr))
            failWriting(windowsReason(GetLastError()));
        if (written == 0) failWriting(windowsReason(ERROR_WRITE_FAULT));
        data += written;
        size -= written;
    }
}

void ReplacingFile::commit() {
    HANDLE handle = static_cast<HANDLE>(handle_);
    if (!FlushFileBuffers(handle)) failWriting(windowsReason(GetLastError()));
    if (timeGiven_) {
        // A failure to set the time is ignored.
        const FILETIME written = fileTimeFromTimespec(time_);
        SetFileTime(handle, nullptr, nullptr, &written);
    }
    handle_ = nullptr;
    if (!CloseHandle(handle)) failWriting(windowsReason(GetLastError()));
    if (!MoveFileExW(wideFromUtf8(nativeTemp_).c_str(), widePath(nativeTarget_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        failWriting(windowsReason(GetLastError()));
    nativeTemp_.clear();
}

void ReplacingFile::discard() {
    discardTemporaryFile(handle_, nativeTemp_);
}

}  // namespace kolmar::platform
