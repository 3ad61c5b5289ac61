// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/conversion_state.h"

#include "platform/paths.h"

namespace kolmar::data {

ConversionState::ConversionState()
    : navxp(makeNavxpTable()),
      iloc(makeIlocTable()),
      igs(makeIgsTable()),
      idme(makeIdmeTable()),
      air_m(makeAirMTable()) {}

std::string ConversionState::originalNavaidFile() const {
    return DataDir + platform::pathSeparator() + "earth_nav.ori";
}

}  // namespace kolmar::data
