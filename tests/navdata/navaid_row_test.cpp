// SPDX-License-Identifier: GPL-3.0-or-later
// Rows of old navaid files in the layouts the program reads: XP-NAV810 (X-Plane 8 to 10) and
// XP-NAV1100/1150/1200 (X-Plane 11 and 12), where the terminal area and the ICAO region stand
// after the ident and the airport of an ILS part is its terminal area.

#include <gtest/gtest.h>

#include <string>

#include "support/case_names.h"
#include "navdata/navaid_row.h"

namespace kolmar::navdata {
namespace {

struct RowCase {
    const char* name;
    int version;
    const char* line;
    int code;
    const char* ident;
    const char* terminal;
    const char* region;
    const char* airport;
    const char* runway;
    const char* rowName;
};

void PrintTo(const RowCase& test, std::ostream* os) { *os << test.name; }

class NavaidRows : public testing::TestWithParam<RowCase> {};

TEST_P(NavaidRows, GiveTheirColumns) {
    const RowCase& c = GetParam();
    const auto row = parseNavaidRow(c.line, c.version);
    ASSERT_TRUE(row.has_value()) << c.line;
    EXPECT_EQ(row->code, c.code);
    EXPECT_EQ(row->ident, c.ident);
    EXPECT_EQ(row->terminal, c.terminal);
    EXPECT_EQ(row->region, c.region);
    EXPECT_EQ(row->airport, c.airport);
    EXPECT_EQ(row->runway, c.runway);
    EXPECT_EQ(row->name, c.rowName);
}

const RowCase kRowCases[] = {
    {"Classic810Localizer", 810, "4  50.97324400  012.49517800    625 10870  18    220.613 IALW EDAC 22 ILS-cat-I", 4,
     "IALW", "EDAC", "", "EDAC", "22", "ILS-cat-I"},
    {"Classic810Marker", 810, "8  50.99377500  012.52103900    581     0   0    220.613 ---- EDAC 22 MM", 8, "----",
     "EDAC", "", "EDAC", "22", "MM"},
    {"Classic810IlsDme", 810, "12 50.97 12.49 625 10870 18 0.000 IALW EDAC 22 DME-ILS", 12, "IALW", "EDAC", "", "EDAC",
     "22", "DME-ILS"},
    {"Classic810Vor", 810, "3  49.98515300  011.63666900   1625 11060 130    1.0 BAY  BAYREUTH VOR", 3, "BAY", "", "",
     "", "", "BAYREUTH VOR"},
    {"Layout1100Ndb", 1100, " 2  50.99 12.52 581 330 25 0.000 ABU ENRT ED ALTENBURG NDB", 2, "ABU", "ENRT", "ED", "",
     "", "ALTENBURG NDB"},
    {"Layout1150Glideslope", 1150, " 6  50.986653 12.510369 619 10870 10 330220.613 IALW EDAC ED 22 GS", 6, "IALW",
     "EDAC", "ED", "EDAC", "22", "GS"},
    {"Layout1150InnerMarker", 1150, " 9  49.2298851 18.60233307 1020 0 0 63.680 ZNA LZZI LZ 06 IM", 9, "ZNA", "LZZI",
     "LZ", "LZZI", "06", "IM"},
    {"Layout1150IlsDme", 1150, "12  50.289792 11.855231 1946 11070 18 0.300 IHOE EDQM ED 09 DME-ILS", 12, "IHOE",
     "EDQM", "ED", "EDQM", "09", "DME-ILS"},
    {"Layout1150IlsDmeWithoutRunway", 1150, "12 36.71015 3.249166667 131 11030 25 0.000 AG DAAG DA DME-ILS", 12, "AG",
     "DAAG", "DA", "DAAG", "", "DME-ILS"},
    // X-Plane's own files name an ILS DME after its airport ("SEATTLE-TACOMA INTL DME-ILS"):
    // the DME row of XP-NAV1100/1150 has no runway column.
    {"Layout1150IlsDmeNamedByItsAirport", 1150,
     "12  47.434333333 -122.306300000    369 11030  25    0.000 ISEA KSEA K1 SEATTLE-TACOMA INTL DME-ILS", 12,
     "ISEA", "KSEA", "K1", "KSEA", "", "SEATTLE-TACOMA INTL DME-ILS"},
    {"Layout1150VorDme", 1150, "12  49.150064 16.692581 800 11390 130 0.000 BNO ENRT LK BRNO VOR-DME", 12, "BNO",
     "ENRT", "LK", "", "", "BRNO VOR-DME"},
    {"Layout1200Ltp", 1200, "16 47.4 8.5 1300 56789 50 300279.100 R14Z LSZH LS 14 WAAS W14A", 16, "R14Z", "LSZH", "LS",
     "LSZH", "14", "WAAS W14A"},
    {"TabsBetweenFields", 1150, "2\t50.99\t12.52\t581\t330\t25\t0.000\tABU\tENRT\tED\tALTENBURG NDB", 2, "ABU", "ENRT",
     "ED", "", "", "ALTENBURG NDB"},
};

INSTANTIATE_TEST_SUITE_P(Layouts, NavaidRows, testing::ValuesIn(kRowCases),
                         kolmar::test::ByCaseName());

TEST(NavaidRow, KeepsTheNumbers) {
    const auto row = parseNavaidRow(" 4  50.973244000 12.495178000 625 10870 18 79419.964 IALW EDAC ED 22 ILS-cat-I", 1150);
    ASSERT_TRUE(row.has_value());
    EXPECT_DOUBLE_EQ(row->latitude, 50.973244);
    EXPECT_DOUBLE_EQ(row->longitude, 12.495178);
    EXPECT_EQ(row->elevation, 625);
    EXPECT_EQ(row->frequency, 10870);
    EXPECT_EQ(row->range, 18);
    EXPECT_DOUBLE_EQ(row->figure, 79419.964);
}

TEST(NavaidRow, IsNoRowWithoutItsColumns) {
    EXPECT_FALSE(parseNavaidRow("99", 1150));
    EXPECT_FALSE(parseNavaidRow("", 1150));
    EXPECT_FALSE(parseNavaidRow("2 50.99 12.52 581 330 25 0.000 ABU", 1150));  // no terminal area, no region
    EXPECT_FALSE(parseNavaidRow("4 50.97 12.49 625 10870 18 79419.964 IALW EDAC ED", 1150));  // no runway
    EXPECT_FALSE(parseNavaidRow("2 50,99 12.52 581 330 25 0.000 ABU ENRT ED X NDB", 1150));  // comma separator
}

struct FaultCase {
    const char* name;
    const char* line;
    RowFault fault;
};

void PrintTo(const FaultCase& test, std::ostream* os) { *os << test.name; }

class RowFaults : public testing::TestWithParam<FaultCase> {};

// A row with a number outside its range or a control character gives no row, and says why.
TEST_P(RowFaults, GiveNoRowAndTheirReason) {
    RowFault fault = RowFault::None;
    EXPECT_FALSE(parseNavaidRow(GetParam().line, 1150, &fault));
    EXPECT_EQ(fault, GetParam().fault);
}

const FaultCase kFaultCases[] = {
    {"LatitudeBeyondThePole", " 2  90.5 12.52 581 330 25 0.000 ABU ENRT ED ALTENBURG NDB", RowFault::OutOfRange},
    {"LongitudeOf1e23", " 3 49.1 100000000000000000000000 800 11390 130 4.5 BNO ENRT LK BRNO VOR-DME",
     RowFault::OutOfRange},
    {"LocalizerFigureOf1e24",
     " 4 50.9 12.4 625 10870 18 1000000000000000000000000 IALW EDAC ED 22 ILS-cat-I", RowFault::OutOfRange},
    {"LocalizerCourseBeyond360", " 4 50.9 12.4 625 10870 18 130000.0 IALW EDAC ED 22 ILS-cat-I", RowFault::OutOfRange},
    {"ElevationBeyond32Bits", " 2 50.99 12.52 5810000000 330 25 0.000 ABU ENRT ED ALTENBURG NDB",
     RowFault::OutOfRange},
    {"CrInTheName", " 2 50.99 12.52 581 330 25 0.000 ABU ENRT ED ALTEN\rBURG NDB", RowFault::ControlCharacter},
    {"ControlInTheRegion", " 2 50.99 12.52 581 330 25 0.000 ABU ENRT E\x01D ALTENBURG NDB", RowFault::ControlCharacter},
    {"NoRow", "99", RowFault::None},
};

INSTANTIATE_TEST_SUITE_P(Faults, RowFaults, testing::ValuesIn(kFaultCases), kolmar::test::ByCaseName());

TEST(NavaidRow, ACrEndingTheLineIsNoFault) {
    RowFault fault = RowFault::OutOfRange;
    EXPECT_TRUE(parseNavaidRow(" 2 50.99 12.52 581 330 25 0.000 ABU ENRT ED ALTENBURG NDB\r", 1150, &fault));
    EXPECT_EQ(fault, RowFault::None);
}

TEST(FileVersion, IsTheNumberOfTheVersionLine) {
    EXPECT_EQ(fileVersion("I\r\n1150 Version - data cycle 1310\r\n\r\n 2 ..."), 1150);
    EXPECT_EQ(fileVersion("I\n\n810 Version - 2013.10\n"), 810);
    EXPECT_EQ(fileVersion("A\r\n1200 Version"), 1200);
    EXPECT_EQ(fileVersion("I\r\nVersion 1150\r\n"), 0);
    EXPECT_EQ(fileVersion(""), 0);
}

}  // namespace
}  // namespace kolmar::navdata
