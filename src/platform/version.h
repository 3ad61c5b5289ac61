// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The version of the programs, set once in the CMake project.

#include <string>
#include <string_view>

namespace kolmar::platform {

std::string_view programVersion();

// "PROGRAM VERSION" and the licence, as `--version` prints them.
std::string versionText(std::string_view program);

}  // namespace kolmar::platform
