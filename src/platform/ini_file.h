// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading of Windows INI settings files with the rules of the profile functions:
// section and key names match regardless of letter case, blanks around a value are
// dropped, at most 2047 characters of a value are read, and a missing file, section or
// key gives the default. Only a regular file of a sane size is read.

#include <string>
#include <string_view>

namespace kolmar::platform {

// The value of `key` in `section` of the INI file at `nativePath`, or `defaultValue`, as
// UTF-8. A file that any Linux editor writes (UTF-8, with or without its byte-order mark) and
// one in UTF-16 are read as such; any other in the ANSI code page, as Windows reads it. A file
// that exists but is no regular file, cannot be read or is larger than 1 MiB raises
// kolmar::FileError "Cannot read the settings file PATH" with the reason.
std::string readIniString(const std::string& nativePath, std::string_view section,
                          std::string_view key, std::string_view defaultValue);

}  // namespace kolmar::platform
