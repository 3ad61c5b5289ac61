// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/navaid_figures.h"

#include <cmath>

namespace kolmar::xplane {

long double glideslopeHundredths(double angle) { return std::nearbyint(static_cast<long double>(angle) * 100.0L); }

double glideslopeValue(double angle, double course) {
    return static_cast<double>(static_cast<long double>(course) + 1000.0L * glideslopeHundredths(angle));
}

}  // namespace kolmar::xplane
