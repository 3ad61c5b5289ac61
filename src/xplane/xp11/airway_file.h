// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "navdata/conversion_state.h"
#include "xplane/xp11/layout_run.h"

namespace kolmar::xp11 {

// The airway pass of a run in the newer layouts: the legs of query `airway` by the two
// waypoints they join, in either direction, with the airways of each level in the order met
// ("L" low, "H" high, "B" both; any other level code adds nothing). Nothing is written yet.
void collectAirways(navdata::ConversionState& state, LayoutRun& run);

// Writes the airway file (1100) into the layout's folder, after the fix and navaid files:
// one row per segment and level, the smaller ident first, its airways joined by "-" (never
// cut). Each end names the fix or navaid written for its waypoint; a segment with an end that
// was left out, or whose two ends are one object, is left out and counted.
void writeAirwayFile(navdata::ConversionState& state, LayoutRun& run);

}  // namespace kolmar::xp11
