// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings_folders.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#include <shlobj.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/error.h"

#include "platform/code_page.h"
#include "platform/paths.h"
#ifdef _WIN32
#include "platform/wide_path.h"
#endif

namespace kolmar::platform {

namespace {

constexpr std::string_view kSettingsFileName = "kolmar.ini";
constexpr std::string_view kProgramFolderName = "kolmar";

std::string joined(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != pathSeparator()) path += pathSeparator();
    path += name;
    return path;
}

#ifdef _WIN32

// A folder of the user's profile (Windows keeps its place in the variable), else the place
// the shell knows for it. UTF-8.
std::string knownFolder(const wchar_t* variable, const KNOWNFOLDERID& id) {
    if (const wchar_t* value = _wgetenv(variable); value && *value) return utf8FromWide(value);
    PWSTR path = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK) folder = utf8FromWide(path);
    CoTaskMemFree(path);
    return folder;
}

std::string programFolderIn(const wchar_t* variable, const KNOWNFOLDERID& id) {
    return utf8ToAnsi(joined(knownFolder(variable, id), kProgramFolderName));
}

#else

// An XDG base folder: the variable when it holds an absolute path (the XDG rules ignore a
// relative one), else `fallback` below the home folder. UTF-8.
std::string xdgBaseFolder(const char* variable, std::string_view fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    return joined(userHomeFolder(), fallback);
}

std::string programFolderBelow(const char* variable, std::string_view fallback) {
    return joined(xdgBaseFolder(variable, fallback), kProgramFolderName);
}

#endif

}  // namespace

std::string SettingsFolders::settingsFile() const { return joined(settingsFolder, kSettingsFileName); }

#ifdef _WIN32
std::string userSettingsFolder() { return programFolderIn(L"APPDATA", FOLDERID_RoamingAppData); }

std::string userDataFolder() { return programFolderIn(L"LOCALAPPDATA", FOLDERID_LocalAppData); }
#else
std::string userSettingsFolder() { return programFolderBelow("XDG_CONFIG_HOME", ".config"); }

std::string userDataFolder() { return programFolderBelow("XDG_DATA_HOME", ".local/share"); }
#endif

SettingsFolders chooseSettingsFolders(std::string_view programFolder, std::string_view home) {
    SettingsFolders folders;
    auto settle = [&folders](SettingsFolders::Origin origin, std::string settings, std::string data) {
        folders.origin = origin;
        folders.settingsFolder = std::move(settings);
        folders.dataFolder = std::move(data);
        folders.searched.push_back(folders.settingsFolder);
        folders.settingsFileFound = fileExists(folders.settingsFile());
    };
    if (!home.empty()) {
        settle(SettingsFolders::Origin::Home, std::string(home), std::string(home));
        return folders;
    }
    settle(SettingsFolders::Origin::BesideProgram, std::string(programFolder), std::string(programFolder));
    if (folders.settingsFileFound) return folders;
    settle(SettingsFolders::Origin::UserFolders, userSettingsFolder(), userDataFolder());
    return folders;
}

namespace {

// A folder below which the system keeps installed programs: no place for a user's settings.
bool isSystemProgramFolder(std::string_view folder) {
    for (std::string_view root : {std::string_view("/usr"), std::string_view("/bin"), std::string_view("/sbin")}) {
        if (folder.substr(0, root.size()) == root && (folder.size() == root.size() || folder[root.size()] == '/'))
            return true;
    }
    return false;
}

// True when the user may create files in `folder`.
bool writableFolder(const std::string& folder) {
#ifdef _WIN32
    return ::_waccess(widePath(folder).c_str(), 2) == 0;
#else
    return ::faccessat(AT_FDCWD, nativePath(folder).c_str(), W_OK, AT_EACCESS) == 0;
#endif
}

// Each line of `lines` (ended by a line feed) indented by four blanks.
std::string indented(const std::string& lines) {
    std::string text;
    std::size_t start = 0;
    for (std::size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1)
        text += "    " + lines.substr(start, end + 1 - start);
    return text;
}

}  // namespace

std::vector<std::string> settingsFilePlaces(const SettingsFolders& folders) {
    std::vector<std::string> places;
    for (std::size_t i = 0; i < folders.searched.size(); ++i) {
        const std::string& folder = folders.searched[i];
        // Without --home the program's folder is searched first.
        const bool programFolder = i == 0 && folders.origin != SettingsFolders::Origin::Home;
        if (programFolder && folders.origin == SettingsFolders::Origin::UserFolders &&
            (isSystemProgramFolder(folder) || !writableFolder(folder)))
            continue;
        places.push_back(folder);
    }
    return places;
}

std::string settingsFileTemplate() {
    return "kolmar.ini holds the section [Main] with two keys: CestaND, the folder of Flight Simulator 9\n"
           "(its database lies in feelthere/nd/ below it), and CestaXP, the X-Plane folder (the one\n"
           "holding Resources). A drive letter names that drive of the Wine prefix, and ~ the home\n"
           "folder; for Flight Simulator 9 under Wine and X-Plane 12 installed for Linux:\n" +
           indented(settingsFileExample());
}

std::string settingsFileExample() {
    return "[Main]\n"
           "CestaND=c:\\Program Files\\Microsoft Games\\Flight Simulator 9\n"
           "CestaXP=~/X-Plane 12\n";
}

std::string homeFolderFromArgument(const std::string& utf8Folder) {
    const std::string folder = absoluteFolder(utf8Folder);
    std::error_code error;
    const auto status = std::filesystem::status(std::u8string(folder.begin(), folder.end()), error);
    const std::string path = pathFromUtf8(folder);
    if (!std::filesystem::exists(status))
        throw Error("the folder given with --home does not exist: " + pathText(path));
    if (!std::filesystem::is_directory(status))
        throw Error("the path given with --home is not a folder: " + pathText(path));
    return path;
}

std::string settingsFoldersHelp(const std::string& programFolder) {
    const SettingsFolders now = chooseSettingsFolders(programFolder, "");
#ifdef _WIN32
    const char* userFolders = "(%APPDATA% and %LOCALAPPDATA%).\n";
    const char* separator = "\\";
#else
    const char* userFolders = "(from XDG_CONFIG_HOME and XDG_DATA_HOME, by default ~/.config and ~/.local/share).\n";
    const char* separator = "/";
#endif
    return "Settings: kolmar.ini in the folder given with --home; else kolmar.ini beside the\n"
           "program, in " + pathToUtf8(programFolder) + ", and X-Plane's files kept lie there too; else\n"
           "  " + pathToUtf8(userSettingsFolder()) + separator + "kolmar.ini, with X-Plane's files kept in\n"
           "  " + pathToUtf8(userDataFolder()) + separator + "\n" + userFolders +
           "X-Plane's files kept (earth_nav.ori, earth_fix.ori, earth_awy.ori) lie in a folder\n"
           "named after each X-Plane folder converted.\n"
           "Without --home now: " + pathToUtf8(now.settingsFile()) +
           (now.settingsFileFound ? "" : " (not there yet)") + ",\n  X-Plane's files kept in " +
           pathToUtf8(now.dataFolder) + separator + "\n";
}

}  // namespace kolmar::platform
