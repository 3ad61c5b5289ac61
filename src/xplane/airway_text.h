// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The part of an airway segment's row that every layout writes alike: the level with its band.

#include <string>

#include "navdata/airway_groups.h"

namespace kolmar::xplane {

// The segment type, base and top, the two altitudes in hundreds of feet as three digits:
// "1 055 240" for a low segment, "2 240 460" for a high one.
void appendLevelText(std::string& out, navdata::AirwayLevel level, int base, int top);

}  // namespace kolmar::xplane
