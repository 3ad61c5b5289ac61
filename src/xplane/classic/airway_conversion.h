// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "navdata/conversion_state.h"

namespace kolmar::classic {

// Converts the airway legs of query `airway` into segments (table `air_m`, keys in table
// `keys`) and writes XpPath + "earth_awy.dat". Consecutive legs between the same two
// waypoints form one group, which gives at most one low and one high segment, written from
// the smaller ident to the greater. The two endpoint blocks of a segment (ident filled to 6,
// latitude, blank, longitude, blank) are handled as whole blocks, so a coordinate that rounds
// up to one more integer digit still gives a well-formed line. The groups are prepared first
// (airway_groups.h), many legs in stretches side by side, then stored in query order.
void convertAirways(navdata::ConversionState& state);

}  // namespace kolmar::classic
