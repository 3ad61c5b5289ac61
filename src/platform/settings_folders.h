// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program keeps its settings file "kolmar.ini" and its data folder, below which lie
// the copies of X-Plane's files ("earth_nav.ori" ...) in a folder of originals per X-Plane
// folder (data/original_navaid_file.h).
//
// A folder named by the user (--home DIR) holds both. Otherwise a "kolmar.ini" beside the
// executable makes the program's folder hold both (a portable installation). Otherwise the
// settings file is $XDG_CONFIG_HOME/kolmar/kolmar.ini and the copy goes to
// $XDG_DATA_HOME/kolmar/ (~/.config and ~/.local/share when the variables are unset, empty or
// not absolute paths); on Windows %APPDATA%\kolmar\kolmar.ini with the copy in
// %LOCALAPPDATA%\kolmar\. The window and the terminal program both choose by this rule.

#include <string>
#include <string_view>
#include <vector>

namespace kolmar::platform {

struct SettingsFolders {
    enum class Origin { Home, BesideProgram, UserFolders };

    Origin origin = Origin::BesideProgram;
    std::string settingsFolder;  // folder of "kolmar.ini" (no trailing separator)
    std::string dataFolder;      // folder of the folders of originals (no trailing separator)
    bool settingsFileFound = false;
    std::vector<std::string> searched;  // the folders in which "kolmar.ini" was looked for, in order

    // settingsFolder + separator + "kolmar.ini".
    std::string settingsFile() const;
};

// The folders by the rule above, for the program in `programFolder` and the folder the user
// named (empty for none). Folders are paths in the file system's spelling (paths.h); they are
// not created.
SettingsFolders chooseSettingsFolders(std::string_view programFolder, std::string_view home);

// Of the folders searched, those where a user should put "kolmar.ini": the folder given with
// --home or the user's settings folder, and the program's folder only when it is a folder of
// the user's own (writable for the user and not one of the system's folders of programs below
// /usr, /bin or /sbin, where a package or `make install` puts the program).
std::vector<std::string> settingsFilePlaces(const SettingsFolders& folders);

// What "kolmar.ini" holds, as a user who has none needs it (UTF-8): its section and keys,
// what each names, and a template for Flight Simulator 9 under Wine and X-Plane installed
// for Linux, one line each.
std::string settingsFileTemplate();

// The template's lines alone, as the file holds them: "[Main]", "CestaND=...", "CestaXP=...",
// each ended by a line feed (UTF-8). The window explains them in its own language.
std::string settingsFileExample();

// The user's settings and data folders of the program: $XDG_CONFIG_HOME/kolmar and
// $XDG_DATA_HOME/kolmar with their defaults (no trailing separator).
std::string userSettingsFolder();
std::string userDataFolder();

// The folder named with --home (UTF-8, relative to the current directory or absolute) as an
// absolute folder without trailing separator. Raises kolmar::Error when it does
// not exist or is not a folder: the program never creates it on its own.
std::string homeFolderFromArgument(const std::string& utf8Folder);

// The lines of a program's --help that tell where the settings are, for the program in
// `programFolder`, with the user's folders as they are now, and which the rule
// chooses now (UTF-8 text).
std::string settingsFoldersHelp(const std::string& programFolder);

}  // namespace kolmar::platform
