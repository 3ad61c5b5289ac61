// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "navdata/conversion_state.h"
#include "xplane/xp11/layout_run.h"

namespace kolmar::xp11 {

// Makes the rows of the navaid file (1100 or 1150) from `navxp`, in the classic file's order
// (row code, then name), with the rows carried over from the old file: every row gets its
// region and terminal area; a row that cannot be placed, or repeats one made before, is left
// out and counted. Records every written VOR and NDB, so that the fix file and the airways
// can refer to them. Runs before the fix file is written.
void makeNavaidRows(navdata::ConversionState& state, LayoutRun& run);

// Writes the rows made by makeNavaidRows() into the layout's folder.
void writeNavaidFile(navdata::ConversionState& state, LayoutRun& run);

// The en-route VOR or NDB of the written navaid file with this ident nearest to a position
// within `withinKm` (its index in LayoutRun::objects); empty when there is none.
std::optional<std::uint32_t> writtenNavaid(const LayoutRun& run, std::string_view ident, double latitude,
                                           double longitude, double withinKm);

}  // namespace kolmar::xp11
