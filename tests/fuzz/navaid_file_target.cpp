// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: an old X-Plane navaid file, as the runs read it by their rules: the classic
// run's copy earth_nav.ori (markers into navxp; localizer, glideslope and ILS-DME positions
// into iloc, igs and idme), and the newer layouts' old file (positions, rows carried over). A
// file that cannot be read may raise the program's error; nothing else may go wrong.

#include <cstddef>
#include <cstdint>

#include "navdata/conversion_state.h"
#include "fuzz/scratch_file.h"
#include "navdata/existing_navaid_reader.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kolmar::fuzz::ScratchFile file("earth_nav.ori");
    static kolmar::navdata::ConversionState* state = [] {
        auto* made = new kolmar::navdata::ConversionState;
        made->DataDir = file.folder();
        return made;
    }();
    file.write(data, size);
    // Each input is read as a run reads it, into empty working tables.
    for (const auto rules : {kolmar::navdata::OldNavaidRules::Classic, kolmar::navdata::OldNavaidRules::ByVersion}) {
        state->emptyForRun();
        try {
            kolmar::navdata::readOldNavaidFile(*state, rules);
        } catch (const kolmar::Error&) {
        }
    }
    return 0;
}
