// SPDX-License-Identifier: GPL-3.0-or-later
// The navaid import: rows of table Navaids become VOR, NDB and DME records of navxp.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navdata/navaid_import.h"
#include "xplane/classic/navaids_fixture.h"
#include "platform/error.h"

namespace kolmar::classic {
namespace {

using navdata::Marker;
using navdata::Station;
using navdata::importNavaids;

// A navaid at 50.1 / 14.26, elevation 123, 113.90 MHz (11390 in X-Plane's unit).
NavaidRow navaid(std::int64_t type, std::optional<std::string> usage, std::string name = "PRAHA") {
    return NavaidRow{"OKL", type, std::move(name), bcd(1139000), std::move(usage), 50.1, 14.26, 123};
}

// The record such a navaid gives; typ, dist and flags as the kind decides.
NavRecord record(std::optional<std::int32_t> typ, std::optional<std::int32_t> dist,
                 std::optional<double> flags, std::optional<std::string> name,
                 std::int32_t freq = 11390) {
    return NavRecord{typ, 50.1, 14.26, 123, freq, dist, flags, "OKL", std::move(name)};
}

class NavaidImportTest : public NavaidsTest {};

TEST_F(NavaidImportTest, EachKindGivesItsRecords) {
    struct Case {
        std::int64_t type;
        std::optional<std::string> usage;
        std::vector<NavRecord> expected;
    };
    const std::vector<Case> cases = {
        {1, "H", {record(3, 25, 0.0, "PRAHA VOR")}},
        // A VORTAC is a VOR with a co-located DME, like a VOR-DME.
        {2, "T", {record(3, 60, 0.0, "PRAHA VORTAC"), record(12, 195, 0.0, "PRAHA VORTAC DME")}},
        // A TACAN gives a civil receiver only its distance: a stand-alone DME with the
        // range of its usage.
        {3, "B", {record(13, 195, 0.0, "PRAHA TACAN")}},
        {3, "H", {record(13, 25, 0.0, "PRAHA TACAN")}},
        {3, "x", {record(13, std::nullopt, 0.0, "PRAHA TACAN")}},
        {1, std::nullopt, {record(3, std::nullopt, 0.0, "PRAHA VOR")}},
        {1, "", {record(3, std::nullopt, 0.0, "PRAHA VOR")}},
        {1, "h", {record(3, std::nullopt, 0.0, "PRAHA VOR")}},
        {2, "L", {record(3, std::nullopt, 0.0, "PRAHA VORTAC"), record(12, 195, 0.0, "PRAHA VORTAC DME")}},
        {5, "H", {record(2, 75, 0.0, "PRAHA NDB", 114)}},  // 113.9 kHz, rounded, for an NDB
        {5, std::nullopt, {record(2, 75, 0.0, "PRAHA NDB", 114)}},
        {9, "T", {record(13, 195, 0.0, "PRAHA DME")}},
        {9, std::nullopt, {record(13, 195, 0.0, "PRAHA DME")}},
    };
    for (const Case& c : cases) {
        state.navxp.clear();
        putNavaids({navaid(c.type, c.usage)});
        importNavaids(state);
        EXPECT_EQ(navxpRecords(), c.expected) << "Type " << c.type << " Usage " << c.usage.value_or("NULL");
    }
}

// The VORs of the replaced navaid file give the database's VORs their magnetic variation:
// the row of the same ident nearest to the VOR within 10 km (0.09 degrees of latitude is
// about 10.0 km).
TEST_F(NavaidImportTest, VorsTakeTheVariationOfTheNearestVorOfTheirIdent) {
    struct OldVor {
        std::string ident;
        double lat, lon, variation;
    };
    struct Case {
        const char* what;
        std::vector<OldVor> oldVors;
        double flags;
    };
    const std::vector<Case> cases = {
        {"its own row", {{"OKL", 50.1, 14.26, 3.5}}, 3.5},
        {"the nearer of two, listed second", {{"OKL", 50.15, 14.26, 9.0}, {"OKL", 50.11, 14.26, -2.5}}, -2.5},
        {"of two at the same distance the first", {{"OKL", 50.12, 14.26, 4.0}, {"OKL", 50.08, 14.26, 5.0}}, 4.0},
        {"within 10 km", {{"OKL", 50.1 + 0.0899, 14.26, 7.0}}, 7.0},
        {"beyond 10 km: none", {{"OKL", 50.1 + 0.0901, 14.26, 7.0}}, 0.0},
        {"another ident: none", {{"OKX", 50.1, 14.26, 7.0}}, 0.0},
        {"the ident in other letters: none", {{"okl", 50.1, 14.26, 7.0}}, 0.0},
        {"no VOR in the file", {}, 0.0},
    };
    for (const Case& c : cases) {
        state.navxp.clear();
        state.oldVors.clear();
        for (const OldVor& vor : c.oldVors) state.oldVors.add(vor.ident, vor.lat, vor.lon, vor.variation);
        putNavaids({navaid(1, "H"), navaid(2, "H"), navaid(4, "H"), navaid(3, "H")});
        importNavaids(state);
        const std::vector<NavRecord> records = navxpRecords();
        ASSERT_EQ(records.size(), 6u) << c.what;
        for (std::size_t vor : {0u, 1u, 3u}) {
            ASSERT_EQ(records[vor].typ, 3);
            EXPECT_EQ(records[vor].flags, c.flags) << c.what << ", " << *records[vor].name;
        }
        for (std::size_t dme : {2u, 4u, 5u}) EXPECT_EQ(records[dme].flags, 0.0) << c.what << ", " << *records[dme].name;
    }
}

TEST_F(NavaidImportTest, UnknownKindsGiveARecordWithoutRowCode) {
    for (std::int64_t type : {0, 6, 7, 8, 10, 255}) {
        state.navxp.clear();
        putNavaids({navaid(type, "H")});
        importNavaids(state);
        EXPECT_EQ(navxpRecords(), std::vector<NavRecord>{record(std::nullopt, std::nullopt, std::nullopt,
                                                                std::nullopt)})
            << "Type " << type;
    }
    state.navxp.clear();
    putNavaids({NavaidRow{.ident = "X"}});  // every column NULL but the ident
    importNavaids(state);
    EXPECT_EQ(navxpRecords(), (std::vector<NavRecord>{{std::nullopt, 0.0, 0.0, 0, 0, std::nullopt,
                                                      std::nullopt, "X", std::nullopt}}));
}

TEST_F(NavaidImportTest, VorDmeGivesAVorAndItsDme) {
    putNavaids({navaid(4, "B")});
    importNavaids(state);
    EXPECT_EQ(navxpRecords(), (std::vector<NavRecord>{record(3, 195, 0.0, "PRAHA VOR-DME"),
                                                      record(12, 195, 0.0, "PRAHA VOR-DME DME")}));
    EXPECT_EQ(progress.calls, progressCalls(kNavaidCaption, 1));  // one row, one step
}

TEST_F(NavaidImportTest, NamesAreCutTo40) {
    const std::string name(36, 'N');  // + " VOR-DME" is 44 characters
    putNavaids({navaid(4, "H", name), navaid(5, "H", std::string(38, 'B'))});
    importNavaids(state);
    const std::vector<NavRecord> records = navxpRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].name, name + " VOR");
    EXPECT_EQ(records[1].name, name + " VOR");  // the VOR-DME and its DME end alike
    EXPECT_EQ(records[2].name, std::string(38, 'B') + " N");
}

TEST_F(NavaidImportTest, FrequenciesAreDecoded) {
    putNavaids({NavaidRow{"ABU", 5, "ALTENBURG", bcd(4150000), "H", 50.99, 12.52, 581},
                NavaidRow{"OKL", 1, "PRAHA", bcd(1103500), "H", 50.1, 14.26, 1200}});
    importNavaids(state);
    const std::vector<NavRecord> records = navxpRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].freq, 415);
    EXPECT_EQ(records[1].freq, 11035);
}

TEST_F(NavaidImportTest, AppendsAfterTheMarkers) {
    state.navxp.add(Marker{7, Station{0, 0, 0, 0, "----"}, 0, 0.0, "ABCD 25 OM"});
    putNavaids({navaid(1, "H")});
    importNavaids(state);
    const std::vector<NavRecord> records = navxpRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "ABCD 25 OM");
    EXPECT_EQ(records[1].name, "PRAHA VOR");

    state.navxp.clear();
    importNavaids(state);  // Nav stands past its last row now: nothing more to take
    EXPECT_EQ(state.navxp.size(), 0u);
}

TEST_F(NavaidImportTest, GaugeCountsRows) {
    putNavaids({navaid(1, "H"), navaid(4, "H"), navaid(7, "H")});
    importNavaids(state);
    EXPECT_EQ(state.navxp.size(), 3u);  // a record for each row
    EXPECT_EQ(navxpRecords().size(), 4u);  // and a second row of the classic file for the VOR-DME
    EXPECT_EQ(progress.calls, progressCalls(kNavaidCaption, 3));
    EXPECT_EQ(progress.calls.front(), "show P\xF8" "enos NDB+VOR 3");
}

TEST_F(NavaidImportTest, EmptyTableAddsNothing) {
    putNavaids({});
    importNavaids(state);
    EXPECT_EQ(state.navxp.size(), 0u);
    EXPECT_EQ(progress.calls, progressCalls(kNavaidCaption, 0));
}

TEST_F(NavaidImportTest, BadFrequencyEndsThePassWithTheRecordsSoFar) {
    putNavaids({navaid(1, "H"), NavaidRow{"BAD", 1, "BAD", 0x0113A000, "H", 1, 2, 3}, navaid(1, "H")});
    try {
        importNavaids(state);
        FAIL() << "no error";
    } catch (const kolmar::Error& e) {
        EXPECT_STREQ(e.what(), "'0113A000' is not a valid floating point value");
    }
    EXPECT_EQ(state.navxp.size(), 1u);
}

}  // namespace
}  // namespace kolmar::classic
