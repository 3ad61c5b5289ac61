// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows only: the UTF-16 names the file functions of Windows take, made from the program's
// ANSI path texts by the program's own code page tables (so that a name converts as the texts
// written into the files do), and the system's texts for its error codes.

#include <string>
#include <string_view>

namespace kolmar::platform {

// The UTF-16 form of an ANSI path text; a name too long for the system's usual limit in the
// \\?\ form that lifts it (\\?\C:\... or \\?\UNC\server\share\...).
std::wstring widePath(std::string_view ansiPath);
// The UTF-16 form of a UTF-8 text, and back.
std::wstring wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::wstring_view wide);

// The system's text for a Windows error code ("Access is denied."), without the line break
// Windows ends it with.
std::string windowsReason(unsigned long errorCode);

// The errno value that stands for a Windows error code (ERROR_ACCESS_DENIED -> EACCES, ...),
// so that the program's input/output error texts come out as on other systems.
int errnoFromWindows(unsigned long errorCode);

}  // namespace kolmar::platform
