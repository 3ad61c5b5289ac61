// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names and figures of X-Plane's navaid files that every layout forms alike.

#include <cstdint>
#include <string_view>

#include "navdata/navaid_records.h"

namespace kolmar::xplane {

// The word a navaid's name ends with, telling its kind: "VOR", "VORTAC", "TACAN", "VOR-DME",
// "NDB", "DME"; empty for a kind no file lists.
std::string_view kindWord(navdata::NavaidKind kind);

// The name of the DME row of a VOR-DME or a VORTAC ends with its own word after the kind's.
inline constexpr std::string_view kDmeWord = "DME";

// The kind of a localizer by its ILS category: "LOC" alone (0), "ILS-cat-I" to "ILS-cat-III";
// empty for any other category.
std::string_view localizerWord(std::int64_t category);

inline constexpr std::string_view kGlideslopeWord = "GS";

// The glide angle in hundredths of a degree, rounded to a whole number (halves to the even
// one) in extended precision: 3.125 gives 312, 3.375 gives 338.
long double glideslopeHundredths(double angle);

// The figure of a glideslope row: the course + 1000 x the angle in hundredths, formed in
// extended precision (3.00 degrees on 245.12 give 300245.12).
double glideslopeValue(double angle, double course);

}  // namespace kolmar::xplane
