// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The airway segments of the conversion, as both layouts write them. The legs of query
// `airway` come in groups: consecutive legs between the same two waypoints (the first ident
// directly followed by the second, compared exactly) form one group, which table `keys` knows
// by its segment key. A segment runs from the waypoint of the smaller ident to the greater;
// each of its levels (low, high) has its band of altitudes and the airways that use it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/store/dataset.h"
#include "navdata/waypoints.h"

namespace kolmar::navdata {

// The two waypoints of a segment, the one of the smaller ident first.
struct SegmentEnds {
    WaypointPlace first, second;
    bool operator==(const SegmentEnds&) const = default;
};
struct SegmentEndsHash {
    std::size_t operator()(const SegmentEnds& ends) const noexcept;
};

// The ident by which segments are keyed and ordered: its first 5 characters, filled with
// blanks to 5.
std::string identKey(std::string_view ident);

// The ends of a leg from `a` to `b`: exchanged when the ident key of `a` is greater than that
// of `b` by character code (a blank is lower than any digit or letter); equal keys stay.
SegmentEnds orderedEnds(WaypointPlace a, WaypointPlace b);

// The level of a segment, by X-Plane's segment type.
enum class AirwayLevel : std::uint8_t { Low = 1, High = 2 };

// The altitudes of a level, in hundreds of feet: low 55 to 240, high 240 to 460.
struct LevelBand {
    int base = 0;
    int top = 0;
};
LevelBand levelBand(AirwayLevel level);

// One leg of a group: its airway, the levels its level code puts it on ("L" low, "H" high,
// "B" both, compared exactly; any other code none) and its ends.
struct AirwayLeg {
    std::string airway;
    std::uint8_t levels = 0;  // bits: 1 << 0 low, 1 << 1 high
    std::uint32_t ends = 0;   // in AirwayGroup::ends
    bool on(AirwayLevel level) const { return (levels & static_cast<std::uint8_t>(level)) != 0; }
};

// A group of legs, in query order.
struct AirwayGroup {
    // The two idents of the group's first leg as ident keys, the query's first endpoint first.
    std::string segmentKey;
    // The ends of its legs, each once, in the order met: the first leg's first. The legs of a
    // group share the idents joined end to end, so that they may still differ in position or
    // in where one ident ends and the other begins.
    std::vector<SegmentEnds> ends;
    std::vector<AirwayLeg> legs;
};

// A segment of one level: where it runs, its band and the airways that use it.
struct AirwaySegment {
    SegmentEnds ends;
    AirwayLevel level = AirwayLevel::Low;
    int base = 0;  // hundreds of feet
    int top = 0;
    std::vector<std::string> airways;
};

// The segment of `level` a group gives: the ends of its first leg and the airway of every leg
// on the level, in leg order; none when no leg is on it.
std::optional<AirwaySegment> groupSegment(const AirwayGroup& group, AirwayLevel level);

// The groups of every leg of the open query, in query order. The legs are cut into `stretches`
// about equal stretches that begin where a group begins, each grouped on a thread of its own;
// the first stretch is grouped on the calling thread, which calls `pump` (when given) every
// few thousand legs, so that a window stays responsive.
std::vector<AirwayGroup> groupAirwayLegs(const jet::Query& airway, std::size_t stretches,
                                         const std::function<void()>& pump = {});

}  // namespace kolmar::navdata
