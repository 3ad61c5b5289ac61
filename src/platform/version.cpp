// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/version.h"

namespace kolmar::platform {

std::string_view programVersion() { return KOLMAR_VERSION; }

std::string versionText(std::string_view program) {
    return std::string(program) + " " + std::string(programVersion()) +
           "\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace kolmar::platform
