// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Figures of X-Plane's navaid files that every layout forms alike.

namespace kolmar::xplane {

// The glide angle in hundredths of a degree, rounded to a whole number (halves to the even
// one) in extended precision: 3.125 gives 312, 3.375 gives 338.
long double glideslopeHundredths(double angle);

// The figure of a glideslope row: the course + 1000 x the angle in hundredths, formed in
// extended precision (3.00 degrees on 245.12 give 300245.12).
double glideslopeValue(double angle, double course);

}  // namespace kolmar::xplane
