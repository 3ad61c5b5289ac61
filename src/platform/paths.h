// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Folder strings keep their Windows logic (a folder string ends with a separator and file
// names are appended to it) with the platform's separator. Folder strings are texts in the
// ANSI code page; nativePath() gives the name the file system uses.

#include <string>
#include <string_view>

namespace kolmar::platform {

// The platform's path separator: '/' on Linux, '\\' on Windows.
char pathSeparator();

// Normalises a folder or file text from the settings file or the prompt: backslashes become
// the separator, a leading drive letter ("c:") names that drive of the Wine prefix
// ($WINEPREFIX, else ~/.wine, through dosdevices/c:), and each component that does not exist
// with its exact spelling is matched to an existing entry that differs only in letter case.
// Components that exist in no spelling are kept as written. On Windows the text is returned
// unchanged.
std::string resolvePath(std::string_view text);

// The file-system name (UTF-8 on Linux) of an ANSI path text.
std::string nativePath(std::string_view ansiPath);

// True when `ansiPath` names an existing regular file.
bool fileExists(std::string_view ansiPath);

// True when `ansiPath` names an existing folder.
bool folderExists(std::string_view ansiPath);

// A folder name (UTF-8) made absolute against the current directory and normalised, without
// trailing separator (UTF-8).
std::string absoluteFolder(const std::string& utf8Folder);

// The folder of the running executable, without trailing separator, as ANSI text.
std::string executableDir();

// Makes `ansiPath` the process's current directory; failures are ignored.
void setCurrentDirectory(std::string_view ansiPath);

}  // namespace kolmar::platform
