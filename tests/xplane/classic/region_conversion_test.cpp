// SPDX-License-Identifier: GPL-3.0-or-later
// Both passes on the region database (tests/fixtures/region/nd.mdb, made by an independent
// Jet library; the expected lines below are worked out by hand from region/tables/*.tsv).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <variant>

#include "navdata/navigation_database.h"
#include "xplane/classic/airway_conversion.h"
#include "navdata/airway_groups.h"
#include "xplane/classic/fix_file_writer.h"
#include "support/pass_fixture.h"
#include "jet/store/database.h"

namespace kolmar::classic {
namespace {

using test::PassTest;

class RegionConversion : public PassTest {
protected:
    RegionConversion() : PassTest(false) {}

    // Connects to a copy of the region database (table `keys` is written into it).
    void connect() {
        std::filesystem::create_directory(dir / "nd");
        std::filesystem::copy_file(kolmar::test::fixture("region/nd.mdb"), dir / "nd" / "nd.mdb");
        state.db.ND.setConnectionString(navdata::connectionText((dir / "nd").string() + "/"));
        state.db.ND.setLoginPrompt([](const std::string&) { return jet::Login{}; });
        state.db.ND.open();
        state.db.configq.open();
        prepareKeys();
    }

    static std::size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
        return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
    }
};

TEST_F(RegionConversion, WritesAirwaysAndFixes) {
    connect();
    convertAirways(state);
    writeFixFile(state);

    const auto awy = kolmar::test::readCrlfLines(awyPath());
    ASSERT_GE(awy.size(), 4u);
    EXPECT_EQ(awy[1], "640 Version - 2013.10");
    EXPECT_EQ(awy.back(), "99");
    // ABABI (ID 107) to EGG (ID 16): legs 392 (UN871, "H") and 2 (N871, "L"); the low line
    // comes first.
    const std::string ababiEgg = "ABABI  48.538611  012.947778 EGG    48.397050  012.749781 ";
    const std::size_t low = indexOf(awy, ababiEgg + "1 055 240 N871");
    ASSERT_LT(low, awy.size());
    ASSERT_LT(low + 1, awy.size());
    EXPECT_EQ(awy[low + 1], ababiEgg + "2 240 460 UN871");

    // Each record of `air_m` stands for one segment: `key` and `key1` are the ident keys of
    // its ends, and with the usual widths of the region `av` is the first 30 characters of its
    // names.
    navdata::WorkTable& air_m = state.air_m;
    ASSERT_GT(air_m.recordCount(), 0);
    for (air_m.first(); !air_m.eof(); air_m.next()) {
        const auto segment =
            navdata::groupSegment(state.airwayGroups.at(static_cast<std::size_t>(air_m.asInteger("group"))),
                                  static_cast<navdata::AirwayLevel>(air_m.asInteger("level")));
        ASSERT_TRUE(segment);
        EXPECT_EQ(air_m.asText("key"), navdata::identKey(segment->ends.first.ident));
        EXPECT_EQ(air_m.asText("key1"), navdata::identKey(segment->ends.second.ident));
        std::string names;
        for (const std::string& airway : segment->airways) names += (names.empty() ? "" : "-") + airway;
        EXPECT_EQ(air_m.asText("av"), names.substr(0, 30));
    }

    const auto fix = kolmar::test::readCrlfLines(fixPath());
    ASSERT_EQ(fix.size(), 1217u + 4u) << "one line per waypoint";
    EXPECT_EQ(fix[1], "600 Version - 2013.10");
    EXPECT_EQ(fix[3], " 48.538611  012.947778 ABABI");
    // ABLOM twice (IDs 112 and 1203), in whichever order the query returns them.
    const std::size_t ablom = indexOf(fix, " 48.067570  017.087700 ABLOM");
    const std::size_t ablom2 = indexOf(fix, " 48.067500  017.087778 ABLOM");
    ASSERT_LT(ablom, fix.size());
    ASSERT_LT(ablom2, fix.size());
    EXPECT_EQ(std::max(ablom, ablom2) - std::min(ablom, ablom2), 1u);
    EXPECT_EQ(fix.back(), "99");
    EXPECT_EQ(state.written.size(), 2u);
}

// Every leg of the region runs from the smaller ident to the greater. Turning leg 1
// (ABABI to AKINI, "B", T161) round gives a group whose endpoints are exchanged: its line
// still runs from ABABI, while `keys` holds AKINI first.
// The legs cut into stretches prepared side by side give the groups of one stretch: each
// stretch begins where a group begins, and a group at the end of a stretch runs on to its end.
TEST_F(RegionConversion, StretchesOfLegsGiveTheGroupsOfOne) {
    connect();
    state.db.airway.open();
    const auto flat = [](const std::vector<navdata::AirwayGroup>& all) {
        std::vector<std::string> groups;
        for (const navdata::AirwayGroup& group : all) {
            std::string text = std::to_string(group.legs.size()) + "|" + group.segmentKey;
            for (const navdata::SegmentEnds& ends : group.ends)
                text += "|" + ends.first.ident + "," + std::to_string(ends.first.latitude) + "," +
                        std::to_string(ends.first.longitude) + ">" + ends.second.ident + "," +
                        std::to_string(ends.second.latitude) + "," + std::to_string(ends.second.longitude);
            for (const navdata::AirwayLeg& leg : group.legs)
                text += "|" + leg.airway + "," + std::to_string(leg.levels) + "," + std::to_string(leg.ends);
            groups.push_back(text);
        }
        return groups;
    };
    const std::vector<std::string> one = flat(navdata::groupAirwayLegs(state.db.airway, 1));
    std::size_t legs = 0;
    for (const std::string& group : one) legs += std::stoul(group);
    EXPECT_EQ(legs, static_cast<std::size_t>(state.db.airway.recordCount()));
    EXPECT_LT(one.size(), legs) << "some groups hold several legs";
    for (std::size_t stretches : {2, 3, 7, 100, 5000}) {
        const std::vector<std::string> cut = flat(navdata::groupAirwayLegs(state.db.airway, stretches));
        ASSERT_EQ(cut.size(), one.size()) << stretches << " stretches";
        for (std::size_t g = 0; g < one.size(); ++g) ASSERT_EQ(cut[g], one[g]) << stretches << " stretches, group " << g;
    }
}

TEST_F(RegionConversion, ExchangesAReversedLeg) {
    connect();
    auto legs = state.db.ND.selectTable("AirwayLegs", "ID");
    jet::TableData reversed{"AirwayLegs", {}, legs->rows()};
    for (const std::string& name : legs->columnNames()) {
        reversed.columns.push_back({name, name == "Level" ? jet::ColumnType::Text : jet::ColumnType::Long,
                                    name == "Level" ? 1 : 255});
    }
    const auto column = [&](const std::string& name) {
        return static_cast<std::size_t>(
            std::find(legs->columnNames().begin(), legs->columnNames().end(), name) - legs->columnNames().begin());
    };
    auto& leg1 = reversed.rows.at(0);
    ASSERT_EQ(std::get<std::int64_t>(leg1.at(column("ID"))), 1);
    std::swap(leg1.at(column("Waypoint1ID")), leg1.at(column("Waypoint2ID")));
    state.db.ND.putTable(reversed);

    convertAirways(state);

    const auto awy = kolmar::test::readCrlfLines(awyPath());
    EXPECT_LT(indexOf(awy, "ABABI  48.538611  012.947778 AKINI  48.749722  012.124167 1 055 240 T161"), awy.size());
    const auto keys = storedKeys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "AKINIABABI"), keys.end());
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "ABABIAKINI"), keys.end());
}

}  // namespace
}  // namespace kolmar::classic
