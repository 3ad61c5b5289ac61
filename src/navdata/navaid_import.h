// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "navdata/conversion_state.h"

namespace kolmar::navdata {

// Appends a navaid record for every row of table `Nav` to `navxp`.
void importNavaids(ConversionState& state);

}  // namespace kolmar::navdata
