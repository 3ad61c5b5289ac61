// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The arguments a terminal program was started with.

#include <string>
#include <vector>

namespace kolmar::platform {

// The arguments after the program's name, as UTF-8: on POSIX systems as given (the terminal's
// and the file system's spelling); on Windows from the command line in UTF-16, of which the C
// runtime's `argv` keeps only what the ANSI code page holds, and that in the code page.
std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace kolmar::platform
