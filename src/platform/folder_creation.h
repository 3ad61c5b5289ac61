// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The making of one folder.

#include <string>

namespace kolmar::platform {

// Creates the folder `nativePath` (its parent must exist); 0, or the errno value of the failure
// (EEXIST when something of that name is there).
int createFolder(const std::string& nativePath);

}  // namespace kolmar::platform
