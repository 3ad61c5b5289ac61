// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "navdata/conversion_state.h"
#include "xplane/xp11/layout_run.h"

namespace kolmar::xp11 {

// Reads the copy "earth_nav.ori" of the old navaid file, in the 810 or the 1100 to 1200
// layout, for a run in the newer layouts: localizer (rows 4 and 5), glideslope and ILS-DME
// positions and elevations into `iloc`, `igs`, `idme` (keyed by airport and runway and by
// ident, as the ILS import looks them up);
// markers (7, 8, 9) and approach path points (14, 15, 16) kept to be written again; the
// localizer idents and magnetic courses and the region of each runway. `navxp` is emptied.
void readOldNavaidFile(navdata::ConversionState& state, LayoutRun& run);

}  // namespace kolmar::xp11
