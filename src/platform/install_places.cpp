// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX systems: no registry; X-Plane's list of installations in ~/.x-plane.
#include "platform/install_places.h"

#include "platform/paths.h"

namespace kolmar::platform {

std::string flightSimulator9Folder() { return {}; }

std::string xplaneInstallListFolder() {
    std::string home = userHomeFolder();
    if (home.empty() || home.back() != pathSeparator()) home += pathSeparator();
    return home + ".x-plane";
}

}  // namespace kolmar::platform
