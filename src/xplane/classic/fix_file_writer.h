// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "navdata/conversion_state.h"

namespace kolmar::fixawy {

// Writes XpPath + "earth_fix.dat": one line per row of `wpq`, in query order.
void writeFixFile(data::ConversionState& state);

}  // namespace kolmar::fixawy
