// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/command_line.h"

namespace kolmar::platform {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace kolmar::platform
