// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "navdata/conversion_state.h"

namespace kolmar::navdata {

// Appends the localizer, glideslope and ILS-DME records of query `ilsq` to `navxp`,
// positions preferred from `iloc`, `igs`, `idme`.
void importIls(ConversionState& state);

}  // namespace kolmar::navdata
