// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Folder strings keep their Windows logic (a folder string ends with a separator and file
// names are appended to it) with the platform's separator. Folder strings and file names are
// kept as the file system spells them (UTF-8 on Linux), so that a folder whose name the ANSI
// code page cannot hold (~/Документы in a Czech locale) is still found; only where a path
// becomes part of a text (a message, a caption) does it pass through the code page, by
// pathText(). On Windows a path is a text in the ANSI code page, which the file functions get
// in UTF-16 through the program's code page tables (wide_path.h), and pathText() leaves it as
// it is.

#include <string>
#include <string_view>

namespace kolmar::platform {

// The platform's path separator: '/' on Linux, '\\' on Windows.
char pathSeparator();

// Normalises a folder or file path from the settings file or the prompt: backslashes become
// the separator, a leading "~" or "$HOME" (alone or before a separator) names the user's home
// folder, a leading drive letter ("c:") names that drive of the Wine prefix
// ($WINEPREFIX, else ~/.wine, through dosdevices/c:), and each component that does not exist
// with its exact spelling is matched to an existing entry that differs only in letter case.
// Components that exist in no spelling are kept as written. On Windows the path is returned
// unchanged.
std::string resolvePath(std::string_view path);

// The user's home folder: $HOME, else the account's home folder, else "/".
std::string userHomeFolder();

// `path` with a leading "~" or "$HOME" (also "${HOME}"), alone or before a "/", replaced by
// the home folder; any other path unchanged ("~pilot" and "$HOMEDIR" name something else).
// On Windows the path is returned unchanged.
std::string expandHomeFolder(std::string_view path);

// The name the system calls take for a path; paths are kept in that spelling already.
std::string nativePath(std::string_view path);

// A path as a text of the program (ANSI code page), for messages and captions; characters the
// code page lacks become "?" there, never in the path itself.
std::string pathText(std::string_view path);

// A path given as UTF-8 (the settings file, the window, the command line) in the file system's
// spelling.
std::string pathFromUtf8(std::string_view utf8);
// A path in the file system's spelling as UTF-8, for the window and the terminal.
std::string pathToUtf8(std::string_view path);

// True when `path` names an existing regular file.
bool fileExists(std::string_view path);

// True when `path` names an existing folder.
bool folderExists(std::string_view path);

// A folder name (UTF-8) made absolute against the current directory (a leading "~" or
// "$HOME" naming the home folder) and normalised, without trailing separator (UTF-8).
std::string absoluteFolder(const std::string& utf8Folder);

// The folder of the running executable, without trailing separator.
std::string executableDir();

// Makes `path` the process's current directory; failures are ignored.
void setCurrentDirectory(std::string_view path);

}  // namespace kolmar::platform
