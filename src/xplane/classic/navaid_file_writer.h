// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "navdata/conversion_state.h"

namespace kolmar::classic {

// Sorts `navxp` by row code and name and writes XpPath + "earth_nav.dat"; hides the panel.
void writeNavaidFile(navdata::ConversionState& state);

}  // namespace kolmar::classic
