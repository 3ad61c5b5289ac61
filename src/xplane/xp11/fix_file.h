// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>

#include "navdata/conversion_state.h"
#include "xplane/xp11/layout_run.h"

namespace kolmar::xp11 {

// Writes the fix file (1101) into the layout's folder: every waypoint of the database that is
// not a navaid of it (no NavaidID, and no VOR or NDB of the same ident within 1 km), with its
// region, terminal area and waypoint type. A waypoint within 1 km of a fix of the same ident,
// terminal area and region written before is that fix; fixes of one such key farther apart
// are written each. A waypoint that ends an airway stands for the en-route fix or the VOR or
// NDB of its ident nearest to it within 10 km; with none there, it is written itself, en
// route (counted as made when the default data knows no fix of its ident near it). A waypoint
// that cannot be placed is left out and counted. Records what every airway end became, and
// notes what was left out or made for the report.
// Needs the rows of makeNavaidRows(), which `whilePlacing` may make while the waypoints are
// being placed by the default data.
void writeFixFile(navdata::ConversionState& state, LayoutRun& run, const std::function<void()>& whilePlacing = {});

}  // namespace kolmar::xp11
