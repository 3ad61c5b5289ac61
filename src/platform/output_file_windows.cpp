// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the temporary file is made with CreateFileW beside the target (sharing reading, so
// that another program may look at it), flushed with FlushFileBuffers and moved over the target
// by MoveFileExW with replacement and write-through.
#include "platform/output_file.h"

#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "platform/io_error.h"
#include "platform/temporary_file.h"
#include "platform/wide_path.h"

namespace kolmar::platform {

OutputFile::OutputFile(const std::string& nativeTarget) : nativeTarget_(nativeTarget) {
    const std::filesystem::path target(widePath(nativeTarget_));
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        fail(EACCES);
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring temp = target.parent_path() / (L"." + target.filename().wstring() + L".tmp-" +
                                                          std::to_wstring(device() % 1000000));
        HANDLE handle = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            handle_ = handle;
            nativeTemp_ = utf8FromWide(temp);  // UTF-8: the name as the system has it
            return;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) fail(errnoFromWindows(GetLastError()));
    }
    fail(EEXIST);
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::write(const char* data, std::size_t size) {
    if (!handle_) fail(EBADF);
    while (size > 0) {
        const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(static_cast<HANDLE>(handle_), data, wanted, &written, nullptr))
            fail(errnoFromWindows(GetLastError()));
        if (written == 0) fail(EIO);
        data += written;
        size -= written;
    }
}

void OutputFile::close() {
    HANDLE handle = static_cast<HANDLE>(handle_);
    if (!FlushFileBuffers(handle)) fail(errnoFromWindows(GetLastError()));
    handle_ = nullptr;
    if (!CloseHandle(handle)) fail(errnoFromWindows(GetLastError()));
}

void OutputFile::replace() {
    if (!MoveFileExW(wideFromUtf8(nativeTemp_).c_str(), widePath(nativeTarget_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        fail(errnoFromWindows(GetLastError()));
    nativeTemp_.clear();
}

void OutputFile::fail(int errnoValue) {
    discard();
    throwIoError(errnoValue, nativeTarget_);
}

void OutputFile::discard() {
    discardTemporaryFile(handle_, nativeTemp_);
}

}  // namespace kolmar::platform
