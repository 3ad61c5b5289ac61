// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/wide_path.h"

namespace kolmar::platform {

std::vector<std::string> commandLineArguments(int, char**) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> utf8;
    for (int i = 1; arguments && i < count; ++i) utf8.push_back(utf8FromWide(arguments[i]));
    LocalFree(arguments);
    return utf8;
}

}  // namespace kolmar::platform
