// SPDX-License-Identifier: GPL-3.0-or-later
// The database objects: the calculated field freqi and the cycle name (their statements run
// on the region database in tests/jet/queries_test.cpp). The tables are put into the engine's
// working store, with the columns of the region fixture.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "navdata/navigation_database.h"
#include "jet/format/value.h"
#include "platform/error.h"
#include "support/test_support.h"

namespace kolmar::navdata {
namespace {

using jet::ColumnType;
using jet::Value;

TEST(NavigationDatabaseTest, ConnectionText) {
    EXPECT_EQ(connectionText("/fs9/feelthere/nd/"),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/fs9/feelthere/nd/nd.mdb;Persist Security Info=False");
}

class DatabaseRowsTest : public testing::Test {
protected:
    DatabaseRowsTest() { db.ND.openWorkingStore(); }

    void putConfig(const std::vector<std::pair<std::string, std::string>>& rows) {
        jet::TableData config{"config", {{"key", ColumnType::Text, 50}, {"val", ColumnType::Text, 50}}, {}};
        for (const auto& [key, val] : rows) config.rows.push_back({key, val});
        db.ND.putTable(config);
    }

    // Table Navaids with the columns the calculated field reads (as in tables/Navaids.tsv).
    void putNavaids(const std::vector<std::pair<Value, Value>>& typeAndFreq) {
        jet::TableData navaids{"Navaids",
                               {{"ID", ColumnType::Long},
                                {"Ident", ColumnType::Text, 4},
                                {"Type", ColumnType::Byte},
                                {"Freq", ColumnType::Long}},
                               {}};
        std::int64_t id = 0;
        for (const auto& [type, freq] : typeAndFreq) navaids.rows.push_back({++id, std::string("N"), type, freq});
        db.ND.putTable(navaids);
    }

    std::vector<std::int64_t> navFreqi() {
        std::vector<std::int64_t> out;
        for (db.Nav.first(); !db.Nav.eof(); db.Nav.next()) out.push_back(db.Nav.asInteger("freqi"));
        return out;
    }

    NavigationDatabase db;
};

TEST_F(DatabaseRowsTest, CycleNameIsTheFirstRowsVal) {
    EXPECT_EQ(db.cycleName(), "") << "not open";
    putConfig({{"Other", "x"}, {"cyclename", "0913"}, {"CycleName", "1001"}});
    db.configq.open();
    EXPECT_EQ(db.cycleName(), "0913");
}

TEST_F(DatabaseRowsTest, CycleNameWithoutARowIsEmpty) {
    putConfig({{"Version", "3"}});
    db.configq.open();
    EXPECT_EQ(db.cycleName(), "");
}

TEST_F(DatabaseRowsTest, NavFreqiByType) {
    // Type 5 is an NDB (kHz); any other Type, an empty one too, gives 10 kHz units.
    putNavaids({{std::int64_t{1}, std::int64_t{0x01139000}},
                {std::int64_t{5}, std::int64_t{0x03825000}},
                {std::int64_t{4}, std::monostate{}},
                {std::monostate{}, std::int64_t{0x01103500}},
                {std::int64_t{9}, std::int64_t{0x00012050}}});
    db.Nav.open();
    EXPECT_EQ(navFreqi(), (std::vector<std::int64_t>{11390, 382, 0, 11035, 121}));
}

TEST_F(DatabaseRowsTest, BadFrequencyFailsWhenTheRowIsFetched) {
    putNavaids({{std::int64_t{1}, std::int64_t{0x01139000}}, {std::int64_t{1}, std::int64_t{0x0113E000}}});
    db.Nav.open();
    EXPECT_EQ(db.Nav.asInteger("freqi"), 11390);
    try {
        db.Nav.next();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "'0113E000' is not a valid floating point value");
    }
}

TEST_F(DatabaseRowsTest, NoRowsNoDecoding) {
    putNavaids({});
    db.Nav.open();
    EXPECT_TRUE(db.Nav.eof());
    EXPECT_EQ(db.Nav.recordCount(), 0);
}

TEST_F(DatabaseRowsTest, IlsFreqiIsNeverNdb) {
    jet::TableData airports{"Airports", {{"ID", ColumnType::Long}, {"ICAO", ColumnType::Text, 4}}, {{std::int64_t{1}, std::string("LKPR")}}};
    jet::TableData runways{"Runways",
                           {{"ID", ColumnType::Long},
                            {"AirportID", ColumnType::Long},
                            {"Ident", ColumnType::Text, 3},
                            {"TrueHeading", ColumnType::Double}},
                           {{std::int64_t{1}, std::int64_t{1}, std::string("24"), 243.5}}};
    jet::TableData ilses{"ILSes",
                         {{"ID", ColumnType::Long},
                          {"RunwayID", ColumnType::Long},
                          {"Freq", ColumnType::Long},
                          {"GsAngle", ColumnType::Double},
                          {"Latitude", ColumnType::Double},
                          {"Longtitude", ColumnType::Double},
                          {"Category", ColumnType::Byte},
                          {"Ident", ColumnType::Text, 5},
                          {"HasDme", ColumnType::Boolean},
                          {"elevation", ColumnType::Integer}},
                         {{std::int64_t{1}, std::int64_t{1}, std::int64_t{0x01091000}, 3.0, 50.1, 14.26,
                           std::int64_t{5}, std::string("OKL"), std::int64_t{1}, std::int64_t{1247}}}};
    db.ND.putTable(airports);
    db.ND.putTable(runways);
    db.ND.putTable(ilses);
    db.ilsq.open();
    ASSERT_EQ(db.ilsq.recordCount(), 1);
    EXPECT_EQ(db.ilsq.asInteger("freqi"), 10910);
}

// Waypoints of the fixture's columns with one row: ident and latitude as given.
jet::TableData waypoints(const std::string& ident, double latitude) {
    return {"Waypoints",
            {{"ID", ColumnType::Long},
             {"Ident", ColumnType::Text, 5},
             {"Latitude", ColumnType::Double},
             {"Longtitude", ColumnType::Double}},
            {{std::int64_t{7}, ident, latitude, 14.5}}};
}

// The waypoint query refuses a position outside its range on opening, naming table, row and
// value; the row set stays closed.
TEST_F(DatabaseRowsTest, APositionOutsideItsRangeIsRefusedOnOpening) {
    db.ND.putTable(waypoints("ABCDE", 1e300));
    EXPECT_EQ(test::errorOf([&] { db.wpq.open(); }),
              "Table Waypoints, row ID 7, Ident ABCDE: Latitude 1E300 lies outside -90 to 90; mend the row in the "
              "database before converting it");
    EXPECT_FALSE(db.wpq.active());
}

// Texts of the navigation data come without control characters, a blank in the place of each.
TEST_F(DatabaseRowsTest, ControlCharactersOfTextsReadAsBlanks) {
    db.ND.putTable(waypoints("AB\rC\x7F", 90));
    db.wpq.open();
    EXPECT_EQ(db.wpq.asText("Ident"), "AB C ");
    EXPECT_EQ(db.wpq.textAt(0, db.wpq.fieldIndex("Ident")), "AB C ");
}

}  // namespace
}  // namespace kolmar::navdata

namespace kolmar::navdata {
namespace {

// The region fixture's nd.mdb (written by an independent Jet library): the cycle name of its
// config table, and a plausible X-Plane frequency for every navaid and ILS.
TEST(RegionDatabaseTest, CycleNameAndFrequencies) {
    kolmar::test::TempDir dir;
    std::filesystem::copy_file(kolmar::test::fixture("region/nd.mdb"), dir / "nd.mdb");
    NavigationDatabase db;
    db.ND.setConnectionString(connectionText(dir.folderString()));
    db.ND.setLoginPrompt([](const std::string&) { return std::optional<jet::Login>(jet::Login{}); });
    db.ND.open();
    db.configq.open();
    EXPECT_EQ(db.cycleName(), "1310");

    db.Nav.open();
    EXPECT_EQ(db.Nav.recordCount(), 106);  // the rows of tables/Navaids.tsv
    for (db.Nav.first(); !db.Nav.eof(); db.Nav.next()) {
        const std::int64_t freqi = db.Nav.asInteger("freqi");
        const std::string ident = db.Nav.asText("Ident");
        const std::int64_t type = db.Nav.asInteger("Type");
        if (type == 5) {
            EXPECT_TRUE(freqi >= 190 && freqi <= 1750) << ident << " " << freqi;  // kHz
        } else {
            EXPECT_TRUE(freqi >= 10800 && freqi <= 11795) << ident << " " << freqi;  // 10 kHz
        }
        if (ident == "ABU") {
            EXPECT_EQ(freqi, 330);  // NDB, Freq 0x03300000
        } else if (ident == "BNO" && type == 5) {
            EXPECT_EQ(freqi, 368);  // NDB, Freq 0x03680000
        } else if (ident == "BNO" && type == 4) {
            EXPECT_EQ(freqi, 11390);  // VOR-DME, Freq 0x01139000
        }
    }

    db.ilsq.open();
    EXPECT_EQ(db.ilsq.recordCount(), 37);  // the rows of tables/ILSes.tsv
    for (db.ilsq.first(); !db.ilsq.eof(); db.ilsq.next()) {
        const std::int64_t freqi = db.ilsq.asInteger("freqi");
        EXPECT_TRUE(freqi >= 10810 && freqi <= 11195) << db.ilsq.asText("ILSes.Ident") << " " << freqi;
    }
}

}  // namespace
}  // namespace kolmar::navdata
