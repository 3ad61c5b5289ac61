// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "navdata/conversion_state.h"

namespace kolmar::classic {

// Converts the airway legs of query `airway` into segments (ConversionState::airwaySegments,
// one record of table `air_m` each, keys in table `keys`) and writes XpPath + "earth_awy.dat".
// The legs are grouped first (navdata/airway_groups.h), many legs in stretches side by side;
// each group gives at most one low and one high segment, written from the smaller ident to the
// greater, and is stored in query order unless its segment key was stored before. The two
// endpoint blocks of a segment's line (ident filled to 6, latitude, blank, longitude, blank)
// are written as whole blocks, so a coordinate that rounds up to one more integer digit still
// gives a well-formed line.
void convertAirways(navdata::ConversionState& state);

}  // namespace kolmar::classic
