// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX systems: the user's permissions on the file or folder (its mode, its access control
// list) do not allow writing.
#include "jet/change/write_refusal.h"

namespace kolmar::jet::change {

std::string fileNotWritable(platform::WriteAccess) { return "the file is read-only"; }

std::string folderNotWritable(platform::WriteAccess) { return "its folder is read-only"; }

}  // namespace kolmar::jet::change
