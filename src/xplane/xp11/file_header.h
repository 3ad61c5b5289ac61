// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The header of the X-Plane 11/12 files: "I", then the version line that the format documents
// ask for, with the four-digit AIRAC cycle, an eight-digit build date and the reference to
// the document ("1150 Version - data cycle 2403, build 20240321, metadata NavXP1150. ...").

#include <string>
#include <string_view>

namespace kolmar::xplane {
class XPlaneFile;
}

namespace kolmar::xp11 {

// The effective date of an AIRAC cycle "YYNN" (year 20YY, cycle NN from 01), as YYYYMMDD;
// cycles follow each other every 28 days. Empty when the name is not four digits or the
// year has no such cycle.
std::string airacEffectiveDate(std::string_view cycleName);

// The version line for a file of `version` ("NavXP1150", "FixXP1101", "AwyXP1101" name the
// documents). The build date is the cycle's effective date (so that the same data gives the
// same file), or 00000000 for a cycle name that is not an AIRAC cycle.
std::string versionLine(int version, std::string_view metadata, std::string_view cycleName);

// Writes "I" and the version line.
void writeHeader(xplane::XPlaneFile& file, int version, std::string_view metadata, std::string_view cycleName);

}  // namespace kolmar::xp11
