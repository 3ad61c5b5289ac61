#pragma once
#include "data/conversion_state.h"

namespace kolmar::fixawy {

// Converts the airway legs of query `airway` into segments (table `air_m`, keys in table
// `keys`) and writes XpPath + "earth_awy.dat".
void convertAirways(data::ConversionState& state);

}  // namespace kolmar::fixawy
