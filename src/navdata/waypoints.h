// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waypoints as the fix files and the airway segments take them: ident and position, as typed
// records read from the waypoint query `wpq` (and, for the ends of airway legs, the airway query).

#include <cstddef>
#include <string>

#include "jet/store/dataset.h"

namespace kolmar::navdata {

// A waypoint by ident and position, as the airway query and the waypoint query give it; two
// are the same waypoint when ident and coordinates are equal. An empty (null) ident reads as
// the empty text, an empty coordinate as 0.
struct WaypointPlace {
    std::string ident;
    double latitude = 0;
    double longitude = 0;
    bool operator==(const WaypointPlace&) const = default;
};
struct WaypointPlaceHash {
    std::size_t operator()(const WaypointPlace& place) const noexcept;
};

// The rows of the open query `wpq` as waypoints, from its columns Ident, Latitude and
// Longtitude, read by row number in query order (so that stretches of rows can be read side by
// side). A value that does not convert raises the error of the engine.
class WaypointRows {
public:
    explicit WaypointRows(const jet::Query& wpq);
    std::size_t size() const { return rows_; }
    WaypointPlace at(std::size_t row) const;

private:
    const jet::Query& wpq_;
    const int ident_, latitude_, longitude_;
    const std::size_t rows_;
};

}  // namespace kolmar::navdata
