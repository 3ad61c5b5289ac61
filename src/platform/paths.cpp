// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/paths.h"

#include "platform/code_page.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kolmar::platform {

char pathSeparator() { return '/'; }

namespace {

// The name folded for a comparison that ignores letter case (full Unicode case folding, so
// that accented capitals match too); malformed bytes stay distinct as U+FFFD.
std::u16string foldCase(std::string_view utf8) {
    std::u16string wide(utf8.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(wide.data()), static_cast<int32_t>(wide.size()), &length,
                         utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return std::u16string(utf8.begin(), utf8.end());
    std::u16string folded(static_cast<std::size_t>(length) * 3 + 1, u'\0');
    status = U_ZERO_ERROR;
    int32_t foldedLength = u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), static_cast<int32_t>(folded.size()),
                                         reinterpret_cast<const UChar*>(wide.data()), length, U_FOLD_CASE_DEFAULT,
                                         &status);
    if (U_FAILURE(status)) return std::u16string(wide.data(), static_cast<std::size_t>(length));
    folded.resize(static_cast<std::size_t>(foldedLength));
    return folded;
}

bool entryExists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The entry of `folder` whose name equals `name` apart from letter case; the first in byte
// order when there are several. Empty when there is none.
std::string matchIgnoringCase(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return {};
    const std::u16string wanted = foldCase(name);
    std::vector<std::string> matches;
    while (const dirent* entry = ::readdir(dir)) {
        std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (foldCase(candidate) == wanted) matches.push_back(std::move(candidate));
    }
    ::closedir(dir);
    if (matches.empty()) return {};
    return *std::min_element(matches.begin(), matches.end());
}

std::string winePrefix() {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix && *prefix) return prefix;
    return userHomeFolder() + "/.wine";
}

// The length of a leading "~" or "$HOME" (also "${HOME}") that names the home folder: alone or
// followed by a separator; 0 for none ("~pilot" and "$HOMEDIR" name something else).
std::size_t homePrefixLength(std::string_view path) {
    for (std::string_view prefix : {std::string_view("~"), std::string_view("$HOME"), std::string_view("${HOME}")}) {
        if (path.substr(0, prefix.size()) == prefix && (path.size() == prefix.size() || path[prefix.size()] == '/'))
            return prefix.size();
    }
    return 0;
}

bool isDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string resolvePath(std::string_view text) {
    std::string path(text);
    std::replace(path.begin(), path.end(), '\\', '/');

    path = expandHomeFolder(path);

    if (path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':') {
        char drive = static_cast<char>(path[0] | 0x20);
        std::string rest = path.substr(2);
        if (!rest.empty() && rest.front() != '/') rest.insert(rest.begin(), '/');
        path = winePrefix() + "/dosdevices/" + drive + ":" + rest;
    }

    // Walk the components; once one exists in no spelling, the rest are kept as written.
    // Empty components (a trailing or doubled separator) are kept as they are.
    const bool absolute = !path.empty() && path.front() == '/';
    std::string built = absolute ? "/" : "";
    std::size_t pos = absolute ? 1 : 0;
    bool walking = true;
    bool first = true;
    for (;;) {
        std::size_t slash = path.find('/', pos);
        std::string component = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (!first) built += '/';
        first = false;
        if (walking && !component.empty() && component != "." && component != "..") {
            if (!entryExists(built + component)) {
                std::string match = matchIgnoringCase(built.empty() ? std::string(".") : built, component);
                if (match.empty())
                    walking = false;
                else
                    component = match;
            }
        }
        built += component;
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    return built;
}

std::string expandHomeFolder(std::string_view text) {
    std::string path(text);
    if (const std::size_t length = homePrefixLength(path); length > 0) {
        std::string home = userHomeFolder();
        while (home.size() > 1 && home.back() == '/') home.pop_back();
        if (home == "/" && length < path.size()) home.clear();  // "~/x" in a home of "/" is "/x"
        path.replace(0, length, home);
    }
    return path;
}

std::string userHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir && *account->pw_dir)
        return account->pw_dir;
    return "/";
}

std::string nativePath(std::string_view path) { return std::string(path); }

std::string pathText(std::string_view path) { return utf8ToAnsi(path); }
std::string pathFromUtf8(std::string_view utf8) { return std::string(utf8); }
std::string pathToUtf8(std::string_view path) { return std::string(path); }

bool fileExists(std::string_view path) {
    struct stat info;
    return ::stat(nativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool folderExists(std::string_view path) {
    struct stat info;
    return ::stat(nativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string absoluteFolder(const std::string& utf8Folder) {
    std::error_code ignored;
    const std::string folder = expandHomeFolder(utf8Folder);
    std::filesystem::path absolute = std::filesystem::absolute(folder, ignored);
    std::string text = absolute.empty() ? folder : absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string executableDir() {
    std::string buffer(4096, '\0');
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0) return ".";
    buffer.resize(static_cast<std::size_t>(length));
    std::size_t slash = buffer.find_last_of('/');
    if (slash == std::string::npos) return ".";
    buffer.resize(slash == 0 ? 1 : slash);  // the root keeps its separator
    return buffer;
}

void setCurrentDirectory(std::string_view path) {
    if (::chdir(nativePath(path).c_str()) != 0) {
        // Ignored: the current directory stays as it was.
    }
}

}  // namespace kolmar::platform
