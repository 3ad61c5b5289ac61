// SPDX-License-Identifier: GPL-3.0-or-later
// Regions and terminal areas from X-Plane's default data. The row layouts are those of
// XP-FIX1101 (lat lon ident terminal region type) and XP-NAV1150; apt.dat carries an
// airport's region in its "1302 region_code" row (X-Plane's "Navdata in X-Plane 11").

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"
#include "xplane/xp11/region_resolver.h"

namespace kolmar::xp11 {
namespace {

const char* const kFixes =
    "I\r\n1101 Version - data cycle 2403, build 20240321, metadata FixXP1101.\r\n\r\n"
    " 50.000000000   15.000000000 DOBRO ENRT LK 2105426\r\n"
    " 48.500000000   18.500000000 DOBRO ENRT LZ 2105426\r\n"
    " 48.300000000   11.800000000 MUN01 EDDM ED 4530263\r\n"
    " 10.000000000  179.900000000 DATEL ENRT NZ 2105426\r\n"
    "99\r\n";

const char* const kNavaids =
    "I\r\n1150 Version - data cycle 2403, build 20240321, metadata NavXP1150.\r\n\r\n"
    " 2  50.100000000   15.100000000    300    400    50       0.000 DOBRO ENRT LO DOBRO NDB\r\n"
    " 3  49.000000000   16.000000000    800  11390   130       3.000 BNO  ENRT LK BRNO VOR-DME\r\n"
    " 4  51.146052780   13.784122220    703  11050    18   14080.830 IDRE EDDC ED 04 ILS-cat-II\r\n"
    "12  49.000000000   16.000000000    800  11390   130       0.000 BNO  ENRT LK BRNO VOR-DME\r\n"
    "99\r\n";

RegionResolver resolver() {
    RegionResolver r;
    r.addFixFile(kFixes);
    r.addNavaidFile(kNavaids);
    return r;
}

void expectPlacement(const std::optional<Placement>& placement, const char* terminal, const char* region,
                     bool matched) {
    ASSERT_TRUE(placement.has_value());
    EXPECT_EQ(placement->terminal, terminal);
    EXPECT_EQ(placement->region, region);
    EXPECT_EQ(placement->matched, matched);
}

TEST(RegionResolver, AnIdentInSeveralRegionsTakesTheNearestOfItsKind) {
    const RegionResolver r = resolver();
    expectPlacement(r.place(ObjectKind::Fix, "DOBRO", 50.01, 15.02), "ENRT", "LK", true);
    expectPlacement(r.place(ObjectKind::Fix, "DOBRO", 48.49, 18.52), "ENRT", "LZ", true);
    // The NDB DOBRO lies nearer to the first point than the fix, but is of another kind.
    expectPlacement(r.place(ObjectKind::Ndb, "DOBRO", 50.01, 15.02), "ENRT", "LO", true);
}

TEST(RegionResolver, FixesOfXPlane12CarryANameAfterTheirType) {
    // XP-FIX1200: a name, which may hold blanks, follows the waypoint type.
    RegionResolver r;
    r.addFixFile("I\r\n1200 Version - data cycle 2403\r\n 36.157361111 -5.240083333 27D05 LXGB LX 5906505 RWY27 D05\r\n99\r\n");
    const auto placement = r.place(ObjectKind::Fix, "27D05", 36.157, -5.24);
    expectPlacement(placement, "LXGB", "LX", true);
    EXPECT_EQ(placement->fixType, "5906505");
}

TEST(RegionResolver, ATerminalFixKeepsItsAirport) {
    expectPlacement(resolver().place(ObjectKind::Fix, "MUN01", 48.301, 11.801), "EDDM", "ED", true);
}

TEST(RegionResolver, TheSameIdentFartherThanTheLimitIsAnotherObject) {
    // 0.25 degrees of latitude are 27.8 km, beyond the 25 km of the same object; the nearest
    // object of any kind is then the NDB DOBRO (LO).
    const auto placement = resolver().place(ObjectKind::Fix, "DOBRO", 50.25, 15.0);
    expectPlacement(placement, "ENRT", "LO", false);
    expectPlacement(resolver().place(ObjectKind::Fix, "DOBRO", 50.2, 15.0), "ENRT", "LK", true);  // 22.2 km
}

TEST(RegionResolver, AFixFarFromAnyObjectTakesTheRegionOfTheNearest) {
    // 2 750 km from DOBRO (LZ), the nearest object.
    expectPlacement(resolver().place(ObjectKind::Fix, "NOWHR", 30.0, 40.0), "ENRT", "LZ", false);
}

TEST(RegionResolver, TheNearestObjectIsFoundAcrossTheDateLine) {
    // DATEL (179.9 E) is 22 km from 179.9 W; the other objects are thousands of km away.
    expectPlacement(resolver().place(ObjectKind::Vor, "XXX", 10.0, -179.9), "ENRT", "NZ", false);
}

TEST(RegionResolver, TheNearestObjectIsFoundNearAPole) {
    RegionResolver r;
    r.addFixFile("I\r\n1101 Version\r\n 89.500000000  100.000000000 POLEA ENRT CY 2105426\r\n"
                 " 80.000000000  -80.000000000 POLEB ENRT BG 2105426\r\n99\r\n");
    // Across the pole POLEA lies 111 km away, POLEB 1100 km.
    expectPlacement(r.place(ObjectKind::Fix, "X", 89.5, -80.0), "ENRT", "CY", false);
}

TEST(RegionResolver, NoDefaultDataPlacesNothing) {
    const RegionResolver empty;
    EXPECT_FALSE(empty.place(ObjectKind::Fix, "DOBRO", 50.0, 15.0).has_value());
    EXPECT_FALSE(empty.placeIlsPart("EDDC", "04", 51.1, 13.8).has_value());
}

TEST(RegionResolver, AnIlsPartTakesTheRegionOfTheOldFilesRunwayFirst) {
    RegionResolver r = resolver();
    r.addRunwayRegions(kNavaids);
    r.addAirportFile("I\r\n1100 Version\r\n1 703 0 0 EDDC Dresden\r\n1302 region_code XX\r\n99\r\n");
    expectPlacement(r.placeIlsPart("EDDC", "04", 51.1, 13.8), "EDDC", "ED", true);
    // Another runway of the airport: the airport's region_code.
    expectPlacement(r.placeIlsPart("EDDC", "22", 51.1, 13.8), "EDDC", "XX", true);
}

TEST(RegionResolver, AnIlsAtAnAirportMissingFromAptDatTakesTheNearestRegion) {
    expectPlacement(resolver().placeIlsPart("EDXY", "27", 49.01, 16.01), "EDXY", "LK", false);
}

TEST(RegionResolver, AirportsAreKnownByTheirIcaoCode) {
    RegionResolver r;
    r.addAirportFile("I\n1100 Version\n"
                     "1   1000 0 0 XKLM Kolmar\n1302 city Kolmar\n1302 region_code LK\n100 30 1 0 0.25 0 2 1 06\n"
                     "16  0 0 0 S01 Seaplane base\n1302 icao_code LKSP\n1302 region_code LO\n"
                     "17  0 0 0 H01 Heliport\n"
                     "1 500 0 0 XKLM Again\n1302 region_code LZ\n99\n");
    EXPECT_EQ(r.airportRegion("XKLM"), "LK");  // the first airport of an ident keeps its region
    EXPECT_EQ(r.airportRegion("LKSP"), "LO");
    EXPECT_FALSE(r.airportRegion("S01").has_value());
    EXPECT_FALSE(r.airportRegion("H01").has_value());
}

TEST(RegionResolver, AirportsAreReadFromAnAptDatFile) {
    test::TempDir dir;
    test::writeFile(dir / "apt.dat", "I\r\n1100 Version\r\n1 703 0 0 EDDC Dresden\r\n1302 region_code XX\r\n99\r\n");
    RegionResolver r;
    r.readAirportFile((dir / "apt.dat").string());
    r.readAirportFile((dir / "missing.dat").string());  // no such file: nothing
    EXPECT_EQ(r.airportRegion("EDDC"), "XX");
}

TEST(RegionResolver, ClassicNavaidFilesGiveNoRegions) {
    RegionResolver r;
    r.addNavaidFile("I\r\n810 Version - 2013.10\r\n\r\n2  50.99 012.52 581 330 25 0.0 ABU  ALTENBURG NDB\r\n99\r\n");
    EXPECT_EQ(r.objectCount(), 0u);
}

// Rows of the default data with a number outside its range or a control character are passed
// over and counted; the rows beside them count as ever.
TEST(RegionResolver, RowsOutsideTheirRangesOrWithControlCharactersArePassedOver) {
    RegionResolver r;
    EXPECT_EQ(r.addNavaidFile("I\r\n1150 Version - data cycle 1310\r\n"
                              " 3 49.1 100000000000000000000000 800 11390 130 4.5 BNO ENRT LK BRNO VOR-DME\r\n"
                              " 3 49.1 16.6 800 11390 130 1000000000000000000000000 BNO ENRT LK BRNO VOR-DME\r\n"
                              " 2 49.1 16.6 800 330 25 0.0 ABU ENRT L\x01K ALTENBURG NDB\r\n"
                              " 3 49.2 16.7 800 11390 130 4.5 OKF ENRT LO DESNA VOR-DME\r\n99\r\n"),
              3u);
    EXPECT_EQ(r.objectCount(), 1u);
    EXPECT_DOUBLE_EQ(r.variationNear(49.1, 16.6), 4.5);
    EXPECT_EQ(r.addFixFile("I\r\n1101 Version - data cycle 1310\r\n"
                           "90.000000001 14.0 ABABI ENRT ED 2105426\r\n"
                           "50.0 14.0 ABABI ENRT E\x1B 2105426\r\n"
                           "50.0 14.0 ABABI ENRT ED 2105426\r\n99\r\n"),
              2u);
    EXPECT_EQ(r.objectCount(), 2u);
    r.addAirportFile("I\r\n1100 Version\r\n1 703 0 0 EDDC Dresden\r\n1302 region_code E\x7F\r\n99\r\n");
    EXPECT_FALSE(r.airportRegion("EDDC").has_value());
}

TEST(RegionResolver, PlacesTheNavaidsOfTheRegionDatabaseByTheDefaultData) {
    RegionResolver r;
    r.addFixFile(test::readFile(test::fixture("xp11-region/earth_fix.dat")));
    r.addNavaidFile(test::readFile(test::fixture("xp11-region/earth_nav.dat")));
    // The VOR-DME OKF (DESNA) of the region database lies in Austria's region.
    expectPlacement(r.place(ObjectKind::Vor, "OKF", 48.969175, 15.545578), "ENRT", "LO", true);
    expectPlacement(r.place(ObjectKind::Dme, "OKF", 48.969175, 15.545578), "ENRT", "LO", true);
    expectPlacement(r.place(ObjectKind::Fix, "ABABI", 48.538611, 12.947778), "ENRT", "ED", true);
}

}  // namespace
}  // namespace kolmar::xp11
