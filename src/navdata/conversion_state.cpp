// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/conversion_state.h"

#include "platform/paths.h"

namespace kolmar::navdata {

ConversionState::ConversionState()
    : iloc(makeIlocTable()),
      igs(makeIgsTable()),
      idme(makeIdmeTable()),
      air_m(makeAirMTable()) {}

std::string ConversionState::originalNavaidFile() const {
    if (!oldNavaidFile.empty()) return oldNavaidFile;
    return DataDir + platform::pathSeparator() + "earth_nav.ori";
}

void ConversionState::emptyWorkTables() {
    navxp.clear();
    for (WorkTable* table : {&iloc, &igs, &idme, &air_m}) table->close();
    airwayGroups.clear();
    oldVors.clear();
}

void ConversionState::emptyForRun() {
    emptyWorkTables();
    written.clear();
    oldNavaidFile.clear();
    warnings.clear();
    dataWarnings.clear();
}

}  // namespace kolmar::navdata
