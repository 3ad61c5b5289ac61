// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/great_circle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kolmar::navdata {

double greatCircleKm(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
    const double phi1 = lat1 * kRadiansPerDegree;
    const double phi2 = lat2 * kRadiansPerDegree;
    const double halfDeltaPhi = (phi2 - phi1) / 2;
    const double halfDeltaLambda = (lon2 - lon1) * kRadiansPerDegree / 2;
    const double h = std::sin(halfDeltaPhi) * std::sin(halfDeltaPhi) +
                     std::cos(phi1) * std::cos(phi2) * std::sin(halfDeltaLambda) * std::sin(halfDeltaLambda);
    return 2 * kEarthRadiusKm * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
}

}  // namespace kolmar::navdata
