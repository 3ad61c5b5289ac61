// SPDX-License-Identifier: GPL-3.0-or-later
// The strict check of the X-Plane 11/12 files. The valid set below follows the row layouts of
// XP-NAV1150 (navaids), XP-FIX1101 (fixes) and XP-AWY1101 (airways, "1100 Version"); each case
// breaks one rule of those documents and expects the finding that names it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/test_support.h"
#include "support/layout_validator.h"

namespace kolmar::xp11 {
namespace {

using Lines = std::vector<std::string>;

struct LineSets {
    Lines nav = {"I", "1150 Version - data cycle 2403, build 20240321, metadata NavXP1150. Test data.", "",
                 " 2  50.993775000   12.521039000    581    330    50       0.000 ABU  ENRT ED ALTENBURG NDB",
                 " 3  49.985153000   11.636669000   1625  11060   130       1.000 BAY  ENRT ED BAYREUTH VOR",
                 " 4  50.973244000   12.495178000    625  10870    18   79419.964 IALW EDAC ED 22 ILS-cat-I",
                 " 6  50.986653000   12.510369000    619  10870    10  330220.613 IALW EDAC ED 22 GS",
                 " 7  51.039761000   12.580675000    606      0     0     220.613 IALW EDAC ED 22 OM",
                 "12  50.973244000   12.495178000    625  10870    18       0.000 IALW EDAC ED 22 DME-ILS",
                 "99"};
    Lines fix = {"I", "1101 Version - data cycle 2403, build 20240321, metadata FixXP1101. Test data.", "",
                 " 48.538611000   12.947778000 ABABI ENRT ED 2105426",
                 " 50.069360000   12.027875000 ABERU ENRT LK 2105426", "99"};
    Lines awy = {"I", "1100 Version - data cycle 2403, build 20240321, metadata AwyXP1101. Test data.", "",
                 "ABABI ED 11 ABERU LK 11 N 1 050 660 T161",
                 "ABABI ED 11 BAY   ED  3 N 2 245 660 UL1-UL2",
                 "ABERU LK 11 ABU   ED  2 N 1 050 240 N871",
                 "99"};
};

// Replaces field `n` (from 0) of a blank-separated line; an empty value removes the field.
void setField(std::string& line, std::size_t n, const std::string& value) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; in >> field;) fields.push_back(field);
    ASSERT_LT(n, fields.size()) << line;
    if (value.empty())
        fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(n));
    else
        fields[n] = value;
    line.clear();
    for (const std::string& field : fields) line += (line.empty() ? "" : " ") + field;
}

std::string joined(const Lines& lines, const std::string& end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

NavdataTexts textsOf(const LineSets& sets) { return {joined(sets.nav), joined(sets.fix), joined(sets.awy)}; }

std::vector<std::string> messages(const NavdataTexts& texts) {
    std::vector<std::string> out;
    for (const Finding& finding : validateNavdata(texts)) out.push_back(describe(finding));
    return out;
}

TEST(LayoutValidator, AcceptsTheValidSet) { EXPECT_THAT(messages(textsOf(LineSets{})), testing::IsEmpty()); }

// The default data of the fixture was derived from older layouts; where two terminal fixes of
// different airports became en-route fixes of one region, one ident is listed twice in a
// region, 10 to 74 km apart (DM072, PR816, WW116): different fixes, as X-Plane's own data has
// them. Nothing in it breaks a rule.
TEST(LayoutValidator, AcceptsTheDerivedDefaultData) {
    EXPECT_THAT(validateNavdataFolder(test::fixture("xp11-region")), testing::IsEmpty());
}

// A fix or station is listed twice only when a row of the same key lies within 1 km.
TEST(LayoutValidator, RowsOfOneKeyFarApartAreDifferentObjects) {
    LineSets sets;
    std::string fix = sets.fix[3];
    setField(fix, 0, "51.238611000");  // 300 km north of the first
    sets.fix.insert(sets.fix.begin() + 4, fix);
    std::string ndb = sets.nav[3];
    setField(ndb, 1, "45.000000000");
    sets.nav.insert(sets.nav.begin() + 4, ndb);
    EXPECT_THAT(messages(textsOf(sets)), testing::IsEmpty());
    setField(sets.fix[4], 0, "48.542000000");  // 380 m from the first
    EXPECT_THAT(messages(textsOf(sets)), testing::ElementsAre(testing::HasSubstr("fix ABABI ENRT ED listed twice")));
}

// The DME row of XP-NAV1150 has no runway column: X-Plane's own files name an ILS DME after
// its airport.
TEST(LayoutValidator, AcceptsAnIlsDmeNamedByItsAirport) {
    LineSets sets;
    sets.nav[8] = "12  50.973244000   12.495178000    625  10870    18       0.000 IALW EDAC ED ALTENBURG NOBITZ DME-ILS";
    EXPECT_THAT(messages(textsOf(sets)), testing::IsEmpty());
}

TEST(LayoutValidator, ReportsAMissingFile) {
    test::TempDir dir;
    test::writeFile(dir / "earth_nav.dat", joined(LineSets{}.nav));
    test::writeFile(dir / "earth_fix.dat", joined(LineSets{}.fix));
    const auto findings = validateNavdataFolder(dir.path());
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(describe(findings[0]), "earth_awy.dat: missing or unreadable");
}

TEST(LayoutValidator, LinesMayEndWithLfAlone) {
    const LineSets sets;
    EXPECT_THAT(messages({joined(sets.nav, "\n"), joined(sets.fix, "\n"), joined(sets.awy, "\n")}),
                testing::IsEmpty());
}

struct BrokenCase {
    const char* name;
    std::function<void(LineSets&)> breakIt;
    const char* finding;
};

void PrintTo(const BrokenCase& test, std::ostream* os) { *os << test.name; }

class BrokenFiles : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFiles, AreReported) {
    LineSets sets;
    GetParam().breakIt(sets);
    EXPECT_THAT(messages(textsOf(sets)), testing::Contains(testing::HasSubstr(GetParam().finding)));
}

const BrokenCase kBrokenCases[] = {
    // File frame (all three documents: "I", the version line on the second row, "99" last).
    {"EmptyLineBeforeTheVersionLine", [](LineSets& s) { s.nav.insert(s.nav.begin() + 1, ""); },
     "earth_nav.dat:2: the version line does not read"},
    {"VersionLineWithoutDataCycle", [](LineSets& s) { s.fix[1] = "1101 Version - 2024.03"; },
     "earth_fix.dat:2: the version line does not read"},
    {"VersionOfAnotherFile", [](LineSets& s) { s.fix[1].replace(0, 4, "1150"); },
     "earth_fix.dat:2: version 1150 is not one of this file's"},
    {"ClassicVersion", [](LineSets& s) { s.nav[1].replace(0, 4, "810 "); }, "earth_nav.dat:2:"},
    {"NoTerminator", [](LineSets& s) { s.awy.pop_back(); }, "earth_awy.dat: no terminator line \"99\""},
    {"TextAfterTheTerminator", [](LineSets& s) { s.awy.push_back("ABABI ED 11 ABERU LK 11 N 2 050 660 T161"); },
     "earth_awy.dat:8: text after the terminator"},
    {"EmptyLineAmongRows", [](LineSets& s) { s.fix.insert(s.fix.begin() + 4, ""); },
     "earth_fix.dat:5: empty line among the data rows"},
    {"CyclesDiffer", [](LineSets& s) { s.awy[1].replace(s.awy[1].find("2403"), 4, "2404"); }, "the data cycles differ"},
    // Navaid rows (XP-NAV1150).
    {"RowsNotInRowCodeOrder", [](LineSets& s) { std::swap(s.nav[3], s.nav[4]); },
     "earth_nav.dat:5: row code 2 after row code 3"},
    {"UnknownRowCode", [](LineSets& s) { setField(s.nav[3], 0, "10"); }, "earth_nav.dat:4: row code 10"},
    {"NdbRangeIsNoClass", [](LineSets& s) { setField(s.nav[3], 5, "60"); }, "NDB class 60"},
    {"VorFrequencyOutOfBand", [](LineSets& s) { setField(s.nav[4], 4, "330"); }, "frequency 330 out of range"},
    {"VorInATerminalArea", [](LineSets& s) { setField(s.nav[4], 8, "EDAC"); }, "a VOR's terminal area is not ENRT"},
    {"LocalizerWithoutMagneticCourse", [](LineSets& s) { setField(s.nav[5], 6, "-10.000"); },
     "localizer figure is not magnetic course"},
    {"GlideslopeWithoutAngle", [](LineSets& s) { setField(s.nav[6], 6, "220.613"); },
     "glideslope figure is not angle"},
    {"IlsPartEnRoute", [](LineSets& s) { setField(s.nav[7], 8, "ENRT"); }, "an ILS part's terminal area"},
    {"IlsDmeEnRoute", [](LineSets& s) { setField(s.nav[8], 8, "ENRT"); }, "earth_nav.dat:9: an ILS part's terminal area"},
    {"RunwayOutOfRange", [](LineSets& s) { setField(s.nav[7], 10, "40"); }, "runway \"40\""},
    {"MarkerWithoutRunway", [](LineSets& s) { setField(s.nav[7], 10, ""); }, "fewer than 12"},
    {"RegionOfOneLetter", [](LineSets& s) { setField(s.nav[3], 9, "E"); }, "ICAO region \"E\""},
    {"WrongNameForTheRow", [](LineSets& s) { setField(s.nav[6], 11, "OM"); }, "name \"OM\" does not fit row 6"},
    {"NavaidTwice", [](LineSets& s) { s.nav.insert(s.nav.begin() + 4, s.nav[3]); }, "listed twice"},
    // Fix rows (XP-FIX1101: waypoint type mandatory since X-Plane 11.30; ZZ for user fixes only).
    {"FixWithoutType", [](LineSets& s) { setField(s.fix[3], 5, ""); }, "a fix row has 5 fields, not 6"},
    {"FixTypeBeyond24Bits", [](LineSets& s) { setField(s.fix[3], 5, "16777216"); },
     "waypoint type 16777216 is not a 24-bit number"},
    {"FixLatitudeOutOfRange", [](LineSets& s) { setField(s.fix[3], 0, "98.538611000"); }, "latitude 98.538611000 out of range"},
    {"UserRegionInTheDefaultFile", [](LineSets& s) { setField(s.fix[4], 4, "ZZ"); }, "region ZZ"},
    {"FixTwice", [](LineSets& s) { s.fix.insert(s.fix.begin() + 3, s.fix[3]); }, "fix ABABI ENRT ED listed twice"},
    // Airway rows (XP-AWY1101: ends are en-route fixes or navaids named by ident and region).
    {"EndInAnotherRegion", [](LineSets& s) { setField(s.awy[3], 1, "LK"); },
     "end ABABI LK 11 names no en-route fix of earth_fix.dat"},
    {"NdbNamedAsVor", [](LineSets& s) { setField(s.awy[5], 5, "3"); },
     "end ABU ED 3 names no en-route VOR of earth_nav.dat"},
    {"SegmentTwiceInBothDirections",
     [](LineSets& s) { s.awy.insert(s.awy.begin() + 4, "ABERU LK 11 ABABI ED 11 N 1 050 660 V1"); },
     "segment ABERU ABABI level 1 listed twice"},
    {"LevelThree", [](LineSets& s) { setField(s.awy[3], 7, "3"); }, "level \"3\" is not 1 or 2"},
    {"BaseAboveTop", [](LineSets& s) { setField(s.awy[3], 8, "660"); setField(s.awy[3], 9, "050"); }, "base first"},
    {"UnknownDirection", [](LineSets& s) { setField(s.awy[3], 6, "X"); }, "direction \"X\""},
    {"NamesWithABlank", [](LineSets& s) { s.awy[3] += " T162"; }, "has 12 fields, not 11"},
};

INSTANTIATE_TEST_SUITE_P(Rules, BrokenFiles, testing::ValuesIn(kBrokenCases),
                         kolmar::test::ByCaseName());

TEST(LayoutValidator, MixedLineEndsAreReported) {
    NavdataTexts texts = textsOf(LineSets{});
    texts.fix.replace(texts.fix.find("\r\n"), 2, "\n");
    EXPECT_THAT(messages(texts), testing::Contains("earth_fix.dat: lines end partly with CR LF, partly with LF alone"));
}

}  // namespace
}  // namespace kolmar::xp11
