// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SHA-256 sum of a file's content.

#include <string>

#include "platform/sha256.h"

namespace kolmar::platform {

// The sum of the file at `path`, as 64 lower-case hexadecimal digits. Failures raise
// kolmar::FileError "Cannot open file %s" or "Stream read error".
std::string sha256OfFile(const std::string& path);

}  // namespace kolmar::platform
