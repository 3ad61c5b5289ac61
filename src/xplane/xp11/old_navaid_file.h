// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "navdata/conversion_state.h"
#include "xplane/xp11/layout_run.h"

namespace kolmar::xp11 {

// The step of a run in the newer layouts that reads the old navaid file (by the newer
// layouts' rules of the navaid reader) once the default data has loaded: the positions of the
// parts of each ILS into `iloc`, `igs`, `idme`; the rows carried over, the localizer idents
// and magnetic courses into the run; the region of each runway into its resolver.
void readOldNavaidFile(navdata::ConversionState& state, LayoutRun& run);

}  // namespace kolmar::xp11
