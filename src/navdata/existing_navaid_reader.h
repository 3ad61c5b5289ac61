// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "navdata/conversion_state.h"

namespace kolmar::navdata {

// Reads the copy "earth_nav.ori": markers into `navxp` (emptied first); the positions and
// elevations of localizers (rows 4 and 5, with their bearings), glideslopes and ILS DMEs into
// `iloc`, `igs`, `idme`.
void readExistingNavaids(ConversionState& state);

// Empties the tables "earth_nav.ori" is read into (`navxp`, `iloc`, `igs`, `idme`) and the
// slaved variations of its VORs, so that a reading starts from nothing.
void clearExistingNavaidTables(ConversionState& state);

}  // namespace kolmar::navdata
