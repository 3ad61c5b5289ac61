// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Distances on the earth between two positions given in degrees (north and east positive).

namespace kolmar::navdata {

// The mean radius of the earth, in kilometres.
inline constexpr double kEarthRadiusKm = 6371.0;

// The great-circle distance in kilometres, on a sphere of the earth's mean radius (the
// haversine formula, which stays exact for positions close together).
double greatCircleKm(double lat1, double lon1, double lat2, double lon2);

}  // namespace kolmar::navdata
