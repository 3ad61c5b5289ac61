// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: a path is a text of the program (ANSI code page) with "\"; the file functions get
// their UTF-16 names from it (wide_path.h), and it goes into messages as it is.
#include "platform/paths.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

#include "platform/code_page.h"
#include "platform/wide_path.h"

namespace kolmar::platform {

namespace {

DWORD attributesOf(std::string_view path) { return GetFileAttributesW(widePath(path).c_str()); }

// A folder name without its trailing separators, except the one of a drive's root ("C:\").
std::wstring withoutTrailingSeparator(std::wstring folder) {
    while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/') &&
           !(folder.size() == 3 && folder[1] == L':'))
        folder.pop_back();
    return folder;
}

}  // namespace

char pathSeparator() { return '\\'; }

std::string resolvePath(std::string_view text) { return std::string(text); }

std::string nativePath(std::string_view path) { return std::string(path); }

std::string pathText(std::string_view path) { return std::string(path); }

std::string pathFromUtf8(std::string_view utf8) { return utf8ToAnsi(utf8); }

std::string pathToUtf8(std::string_view path) { return ansiToUtf8(path); }

// Windows paths name no home folder by "~" or "$HOME": they are kept as they are.
std::string expandHomeFolder(std::string_view path) { return std::string(path); }

std::string userHomeFolder() {
    const wchar_t* profile = _wgetenv(L"USERPROFILE");
    return profile && *profile ? utf8ToAnsi(utf8FromWide(profile)) : std::string();
}

bool fileExists(std::string_view path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(std::string_view path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string absoluteFolder(const std::string& utf8Folder) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(wideFromUtf8(utf8Folder), ignored);
    if (absolute.empty()) return utf8Folder;
    return utf8FromWide(withoutTrailingSeparator(absolute.lexically_normal().wstring()));
}

std::string executableDir() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return ".";
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(buffer.size() * 2);  // cut off: a long path
    }
    const std::size_t separator = buffer.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return ".";
    buffer.resize(separator);
    return utf8ToAnsi(utf8FromWide(withoutTrailingSeparator(buffer + L"\\")));
}

void setCurrentDirectory(std::string_view path) {
    // A failure is ignored: the current directory stays as it was.
    SetCurrentDirectoryW(widePath(path).c_str());
}

}  // namespace kolmar::platform
