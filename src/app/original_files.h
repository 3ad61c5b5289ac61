// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Nothing X-Plane had is lost: before a run replaces the three files of the folder it writes
// into, it keeps X-Plane's own (or, in Custom Data, another provider's) in that folder's
// folder of originals (data/original_navaid_file.h), and chooses the old navaid file it reads.

#include "navdata/conversion_state.h"
#include "xplane/xp11/layout_run.h"

namespace kolmar::app {

// For the classic layouts (`run` null) the folder is XpPath, and the old navaid file read is
// the kept copy of X-Plane's. For the X-Plane 11/12 ones it is the run's Custom Data folder;
// the file read is the kept copy of a provider's navaid file when there is one, else X-Plane's
// default data, which is never written and not copied. Copies that the program's single folder
// of originals of earlier versions holds (DataDir/earth_nav.ori ...) move to the first folder
// converted whose navaid file the program wrote. Failures raise kolmar::FileError.
void keepOriginalFiles(navdata::ConversionState& state, xp11::LayoutRun* run);

}  // namespace kolmar::app
