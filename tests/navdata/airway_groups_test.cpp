// SPDX-License-Identifier: GPL-3.0-or-later
// The airway segments as both layouts take them: consecutive legs of one waypoint pair form a
// group, known by its segment key, whose legs keep their own ends and levels; a group's
// segment of a level runs between the ends of its first leg.

#include "navdata/airway_groups.h"

#include <gtest/gtest.h>

#include "support/pass_fixture.h"

namespace kolmar::navdata {
namespace {

using test::PassTest;

using navdata::AirwayLevel;

class AirwayGroups : public PassTest {
protected:
    std::vector<navdata::AirwayGroup> groups() {
        state.db.airway.open();
        return navdata::groupAirwayLegs(state.db.airway, 1);
    }
};

// AB+CDE and ABC+DE join to one pair, ABCDE: one group, whose legs keep the ends they have.
TEST_F(AirwayGroups, LegsOfOnePairKeepTheirOwnEnds) {
    putLegs({{"A1", "L", {"AB", 50.0, 14.0}, {"CDE", 49.0, 15.0}},
             {"A2", "H", {"ABC", 48.0, 16.0}, {"DE", 47.0, 17.0}},
             {"A3", "B", {"AB", 50.0, 14.0}, {"CDE", 49.0, 15.0}},
             {"A4", "b", {"AB", 50.0, 14.0}, {"CDE", 49.0, 15.0}}});
    orderAirwayByLeg();
    const auto all = groups();
    ASSERT_EQ(all.size(), 1u);
    const navdata::AirwayGroup& group = all[0];
    EXPECT_EQ(group.segmentKey, "AB   CDE  ");
    ASSERT_EQ(group.ends.size(), 2u);
    EXPECT_EQ(group.ends[1].first.ident, "ABC");
    ASSERT_EQ(group.legs.size(), 4u);
    EXPECT_EQ(group.legs[1].ends, 1u);
    EXPECT_EQ(group.legs[2].ends, 0u);
    EXPECT_FALSE(group.legs[3].on(AirwayLevel::Low) || group.legs[3].on(AirwayLevel::High)) << "lower case: no level";

    const auto low = navdata::groupSegment(group, AirwayLevel::Low);
    ASSERT_TRUE(low);
    EXPECT_EQ(low->ends, group.ends[0]);
    EXPECT_EQ(low->airways, (std::vector<std::string>{"A1", "A3"}));
    EXPECT_EQ(low->base, 55);
    EXPECT_EQ(low->top, 240);
    const auto high = navdata::groupSegment(group, AirwayLevel::High);
    ASSERT_TRUE(high);
    EXPECT_EQ(high->ends, group.ends[0]) << "a group's segments run between the ends of its first leg";
    EXPECT_EQ(high->airways, (std::vector<std::string>{"A2", "A3"}));
    EXPECT_EQ(high->base, 240);
    EXPECT_EQ(high->top, 460);
}

// The ends run from the smaller ident key to the greater; the segment key keeps the query's
// first endpoint first; a group of legs on no level gives no segment.
TEST_F(AirwayGroups, EndsRunFromTheSmallerIdent) {
    putLegs({{"A1", "", {"ZZZ", 50.0, 14.0}, {"AAAAAA", 49.0, 15.0}}});
    const auto all = groups();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].segmentKey, "ZZZ  AAAAA");
    EXPECT_EQ(all[0].ends[0].first.ident, "AAAAAA");
    EXPECT_EQ(all[0].ends[0].second.ident, "ZZZ");
    EXPECT_FALSE(navdata::groupSegment(all[0], AirwayLevel::Low));
    EXPECT_FALSE(navdata::groupSegment(all[0], AirwayLevel::High));
}

TEST(IdentKey, IsTheIdentCutOrFilledToFive) {
    EXPECT_EQ(navdata::identKey(""), "     ");
    EXPECT_EQ(navdata::identKey("AB"), "AB   ");
    EXPECT_EQ(navdata::identKey("ABCDEFG"), "ABCDE");
}

}  // namespace
}  // namespace kolmar::navdata
