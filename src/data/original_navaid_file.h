// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// X-Plane's own navaid file, kept as "earth_nav.ori" in the program's folder. The run copies
// "earth_nav.dat" there only when it is not a file the program wrote itself: otherwise a
// second run would copy its own output over X-Plane's original, which would be lost for good.
// The files written are recognised by their SHA-256 sums, which "earth_nav.sha256" beside
// "earth_nav.ori" keeps (the latest first, a few of them, so that a run whose file never
// took its place does not make the one before it unknown).

#include <string>

#include "data/conversion_state.h"

namespace kolmar::data {

// Copies XpPath + "earth_nav.dat" to earth_nav.ori, unless it is a file the program wrote
// and earth_nav.ori holds the original already. Returns true when it copied.
bool keepOriginalNavaidFile(const ConversionState& state);

// Records `sum`, the SHA-256 sum of the navaid file written (complete, about to replace
// XpPath + "earth_nav.dat"). Failures raise kolmar::FileError; the file must not take its
// place then, or the next run would take it for X-Plane's.
void recordWrittenNavaidFile(const ConversionState& state, const std::string& sum);

// The record's name: DataDir + separator + "earth_nav.sha256", beside the copy.
std::string writtenNavaidRecord(const ConversionState& state);

}  // namespace kolmar::data
