// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "navdata/conversion_state.h"

namespace kolmar::navaids {

// Sorts `navxp` by row code and name and writes XpPath + "earth_nav.dat"; hides the panel.
void writeNavaidFile(data::ConversionState& state);

}  // namespace kolmar::navaids
