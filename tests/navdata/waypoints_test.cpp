// SPDX-License-Identifier: GPL-3.0-or-later
// The waypoints both fix files and the airway segments are written from, as typed records of
// the waypoint query `wpq`.

#include "navdata/waypoints.h"

#include <gtest/gtest.h>

#include "support/pass_fixture.h"

namespace kolmar::navdata {
namespace {

using Waypoints = test::PassTest;

// The typed records the fix files are written from: an empty ident reads as the empty text
// and an empty coordinate as 0, in the order of the query.
TEST_F(Waypoints, WaypointRowsAreTypedRecordsInQueryOrder) {
    putWaypoints({{"XYZ", -33.9, -70.5}, {std::nullopt, 1.5, std::nullopt}});
    state.db.wpq.open();
    const WaypointRows waypoints(state.db.wpq);
    ASSERT_EQ(waypoints.size(), 2u);
    EXPECT_EQ(waypoints.at(0), (WaypointPlace{"", 1.5, 0.0}));
    EXPECT_EQ(waypoints.at(1), (WaypointPlace{"XYZ", -33.9, -70.5}));
}

// Two records are the same waypoint when ident and both coordinates are equal, and the
// same waypoint hashes alike.
TEST_F(Waypoints, PlacesAreTheSameByIdentAndPosition) {
    const WaypointPlace place{"ABC", 50.1, 14.26};
    EXPECT_EQ(place, (WaypointPlace{"ABC", 50.1, 14.26}));
    EXPECT_EQ(WaypointPlaceHash()(place), WaypointPlaceHash()(WaypointPlace{"ABC", 50.1, 14.26}));
    EXPECT_NE(place, (WaypointPlace{"ABD", 50.1, 14.26}));
    EXPECT_NE(place, (WaypointPlace{"ABC", 50.1, 14.27}));
    EXPECT_NE(place, (WaypointPlace{"ABC", 50.2, 14.26}));
    // -0.0 and 0.0 are one coordinate: equal, and hashed alike.
    const WaypointPlace onPrimeMeridian{"GRW", 51.4779, 0.0};
    EXPECT_EQ(onPrimeMeridian, (WaypointPlace{"GRW", 51.4779, -0.0}));
    EXPECT_EQ(WaypointPlaceHash()(onPrimeMeridian), WaypointPlaceHash()(WaypointPlace{"GRW", 51.4779, -0.0}));
}

}  // namespace
}  // namespace kolmar::navdata
