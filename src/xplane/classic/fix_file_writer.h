// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "navdata/conversion_state.h"

namespace kolmar::classic {

// Writes XpPath + "earth_fix.dat": one line per waypoint of `wpq` (navdata/waypoints.h), in
// query order.
void writeFixFile(navdata::ConversionState& state);

}  // namespace kolmar::classic
