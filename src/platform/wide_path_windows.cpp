// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wide_path.h"

#include <windows.h>

#include <cerrno>
#include <system_error>

#include "platform/code_page.h"
#include "platform/unicode_text.h"

namespace kolmar::platform {

std::wstring wideFromUtf8(std::string_view utf8) {
    // Every name the program makes is well-formed UTF-8; a malformed byte becomes U+FFFD.
    std::u16string units;
    units.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = 0xFFFD;
        const std::size_t length = decodeUtf8(utf8, pos, c);
        appendUtf16(units, length == 0 ? 0xFFFD : c);
        pos += length == 0 ? 1 : length;
    }
    return std::wstring(units.begin(), units.end());
}

std::string utf8FromWide(std::wstring_view wide) {
    return utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::wstring widePath(std::string_view ansiPath) {
    std::wstring wide = wideFromUtf8(ansiToUtf8(ansiPath));
    // A folder's name may have at most 248 characters and a file's 260, unless the name is in
    // the \\?\ form, which the system takes literally: made from the full name (no ".", "..",
    // "/" or relative part left in it).
    constexpr std::size_t kShortestLongName = 248;
    if (wide.size() < kShortestLongName || wide.starts_with(L"\\\\?\\")) return wide;
    std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
    full.resize(GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    if (full.empty()) return wide;
    if (full.starts_with(L"\\\\") && !full.starts_with(L"\\\\.\\")) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
    return L"\\\\?\\" + full;
}

std::string windowsReason(unsigned long errorCode) {
    std::string text = std::system_category().message(static_cast<int>(errorCode));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

int errnoFromWindows(unsigned long errorCode) {
    switch (errorCode) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE: return ENOENT;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_CURRENT_DIRECTORY: return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE: return EBUSY;
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL: return ENOSPC;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_PARAMETER: return EINVAL;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        default: return EIO;
    }
}

}  // namespace kolmar::platform
