// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The airway legs of query `airway` as groups: consecutive legs between the same two
// waypoints (the first ident directly followed by the second, compared exactly) form one
// group, which gives at most one low and one high segment. A group is prepared with its
// segment key and the records of its segments; whether they are stored is decided later, in
// query order, by the keys stored before.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "jet/store/dataset.h"

namespace kolmar::navdata {

// The fields of one record of table `air_m`, made from the text of a segment, and its level
// (X-Plane's segment type: 1 low, 2 high).
struct SegmentRecord {
    std::string key, key1, data, av;
    int level = 0;
};

// What a group gives: the segment key (the query's first endpoint first) and the records of
// its low and high segments, written from the smaller ident to the greater (compared by
// character code; equal idents stay as they are).
struct PreparedGroup {
    std::size_t legs = 0;
    std::string segmentKey;
    std::optional<SegmentRecord> low, high;
};

// The groups of every leg of the open query in query order, in `stretches` lists: the legs are
// cut into about equal stretches that begin where a group begins, each prepared on a thread
// of its own. The first stretch is prepared on the calling thread, which calls `pump` (when
// given) every few thousand legs, so that a window stays responsive.
std::vector<std::vector<PreparedGroup>> prepareAirwayGroups(const jet::Query& airway, std::size_t stretches,
                                                            const std::function<void()>& pump = {});

}  // namespace kolmar::navdata
