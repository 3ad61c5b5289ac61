// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Input/output errors of text files, reported with the texts the program has always used
// for the Windows error codes they stand for.

#include <string>

namespace kolmar::platform {

// The Windows error code for an errno value: a missing file 2, a missing folder 3 (when
// `folderMissing`), too many open files 4, access denied or read-only 5, a full disk 112, ...
int windowsErrorCode(int errnoValue, bool folderMissing);

// "File not found", "Invalid filename", "Too many open files", "File access denied",
// otherwise "I/O error %d".
std::string ioErrorText(int windowsCode);

// Raises kolmar::FileError with the text for an operating-system failure on `nativePath`,
// the file and the system's reason; decides between a missing file and a missing folder by
// looking at the path.
[[noreturn]] void throwIoError(int errnoValue, const std::string& nativePath);

}  // namespace kolmar::platform
