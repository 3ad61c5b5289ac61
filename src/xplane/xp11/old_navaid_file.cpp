// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xp11/old_navaid_file.h"

#include "navdata/existing_navaid_reader.h"

namespace kolmar::xp11 {

void readOldNavaidFile(navdata::ConversionState& state, LayoutRun& run) {
    waitForDefaultData(run);
    for (const std::string& warning : run.defaultDataWarnings) state.warnings.push_back(warning);
    navdata::OldNavaidFindings found = navdata::readOldNavaidFile(state, navdata::OldNavaidRules::ByVersion);
    run.resolver.addRunwayRegions(found.text);
    run.carried = std::move(found.carried);
    run.localizerIdents = std::move(found.localizerIdents);
    run.magneticCourses = std::move(found.magneticCourses);
}

}  // namespace kolmar::xp11
