// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/waypoints.h"

#include <bit>
#include <cstdint>
#include <functional>

namespace kolmar::navdata {

std::size_t WaypointPlaceHash::operator()(const WaypointPlace& place) const noexcept {
    std::size_t hash = std::hash<std::string>()(place.ident);
    // -0.0 and 0.0 are the same coordinate (== holds them equal): adding 0.0 makes both 0.0
    // before the bits are hashed.
    for (double coordinate : {place.latitude, place.longitude})
        hash = hash * 1099511628211u ^ std::hash<std::uint64_t>()(std::bit_cast<std::uint64_t>(coordinate + 0.0));
    return hash;
}

WaypointRows::WaypointRows(const jet::Query& wpq)
    : wpq_(wpq),
      ident_(wpq.fieldIndex("Ident")),
      latitude_(wpq.fieldIndex("Latitude")),
      longitude_(wpq.fieldIndex("Longtitude")),
      rows_(static_cast<std::size_t>(wpq.recordCount())) {}

WaypointPlace WaypointRows::at(std::size_t row) const {
    return {wpq_.textAt(row, ident_), wpq_.doubleAt(row, latitude_), wpq_.doubleAt(row, longitude_)};
}

}  // namespace kolmar::navdata
