// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why the database file or its folder cannot be written, as the reason of the refusal
// "Cannot change the database '<file>': <reason>.", in the terms of the system the program
// runs on and with what the user can do there. The advice names kolmar-cli for keeping the
// file unchanged, which the window's users have beside it too.

#include <string>

#include "platform/file_change.h"

namespace kolmar::jet::change {

// The file (`access` ReadOnly or NotPermitted).
std::string fileNotWritable(platform::WriteAccess access);
// Its folder, in which the changed file is written before it takes the old one's place.
std::string folderNotWritable(platform::WriteAccess access);

}  // namespace kolmar::jet::change
