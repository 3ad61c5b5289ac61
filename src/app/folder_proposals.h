// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folders the folder prompt offers when the settings file names none: found where the
// simulators record their installations on this machine (platform/install_places.h). A
// folder offered is the text the prompt shows in place of the derived folder; the user still
// confirms it or changes it, one folder at a time.

#include <string>

namespace kolmar::app {

struct FolderProposals {
    std::string database;  // the folder that holds "nd.mdb", ending with a separator; empty for none
    std::string xplane;    // the folder that holds "earth_nav.dat", ending with a separator; empty for none
};

// The folders to offer, for the settings file at `settingsFile` (native path): for the
// database when the file names no FS9 folder (missing, or without a value of CestaND), the
// add-on's folder "feelthere\nd\" of the FS9 the registry names, when "nd.mdb" is there; for
// X-Plane when it names no X-Plane folder (CestaXP), the data folder "Resources\default data\"
// of the first installation X-Plane's lists name (x-plane_install_12.txt, then
// x-plane_install_11.txt, each line in order) that holds "earth_nav.dat". A list that cannot
// be read offers nothing.
FolderProposals findFolderProposals(const std::string& settingsFile);

}  // namespace kolmar::app
