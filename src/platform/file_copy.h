// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Copy of a file in blocks of 8192 bytes, giving the copy the source's last-write time in
// steps of two seconds. The target's folder is created when missing; an existing target is
// replaced whole, only once the copy is complete (see ReplacingFile): a link in its place is
// replaced itself, a folder, named pipe or device there is refused. Failures raise
// kolmar::FileError with "Cannot open file %s", "Cannot create file %s" (the file name as
// given), "Stream read error" or "Stream write error".

#include <string>

namespace kolmar::platform {

void copyFileWithTime(const std::string& sourcePath, const std::string& targetPath);

}  // namespace kolmar::platform
