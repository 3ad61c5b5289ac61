// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report of a run in the X-Plane 11/12 layouts: what it left out, one line each with its
// reason, and the fixes it made for airway ends. It lies in the folder of originals of the
// folder written into, so that the user can see what the written files lack and why.

#include <string>

#include "xplane/xp11/layout_run.h"

namespace kolmar::xp11 {

// The report's name in a folder of originals (given without trailing separator).
std::string leftOutReportPath(const std::string& dataFolder);

// "Left out as unresolved: 3 fixes, 0 navaids, 0 airway segments; fixes made for airway
// ends: 1".
std::string leftOutSummary(const UnresolvedCounts& counts);

// The reason of a fix or navaid row left out for an ident that would not stand as one field
// (a blank where the database had a control character).
inline constexpr const char* kIdentSplitsTheRow =
    "its ident holds a blank or a control character, which would split the row";

// The reason of a fix or navaid row left out because X-Plane's default data holds no fix or
// navaid to take a region from.
inline constexpr const char* kNoDefaultDataRegion = "no ICAO region, since X-Plane's default data holds no fix or navaid";

// A position in the report's lines: latitude and longitude with 6 decimals.
std::string reportPosition(double latitude, double longitude);

// Writes the report (the summary, then the run's lines), replacing an earlier one.
void writeLeftOutReport(const LayoutRun& run, const std::string& ansiPath);

}  // namespace kolmar::xp11
