// SPDX-License-Identifier: GPL-3.0-or-later
// The airway pass: legs of query `airway` folded into segments (table `air_m`, keys in table
// `keys`), sorted and written as "earth_awy.dat".

#include "xplane/classic/airway_conversion.h"

#include <gtest/gtest.h>

#include "support/pass_fixture.h"
#include "platform/error.h"
#include "support/case_names.h"

namespace kolmar::classic {
namespace {

using test::PassTest;
using test::Point;
using test::Leg;
using test::xplaneFile;
using test::progressCalls;

// "Přenos Airways" in Windows-1250, the code page of the program's own texts.
constexpr const char* kAirwayCaption = "P\xF8"
                                       "enos Airways";

// Endpoints with the usual coordinate widths; each endpoint block is 29 characters:
// ident filled to 6, latitude (10), blank, longitude (11), blank.
const Point AAA{"AAA", 50.0, 14.0};  // "AAA    50.000000  014.000000 "
const Point BBB{"BBB", 49.0, 15.0};  // "BBB    49.000000  015.000000 "
const Point CCC{"CCC", 48.0, 16.0};  // "CCC    48.000000  016.000000 "

const std::string kAaaBbb = "AAA    50.000000  014.000000 BBB    49.000000  015.000000 ";
const std::string kLow = "1 055 240 ";
const std::string kHigh = "2 240 460 ";

using AirwayConversion = PassTest;

TEST_F(AirwayConversion, EmptyQueryWritesHeaderAndTerminatorOnly) {
    putLegs({});
    prepareKeys();
    convertAirways(state);

    EXPECT_EQ(kolmar::test::readFile(awyPath()), xplaneFile(640, {}));
    EXPECT_TRUE(state.air_m.active());
    EXPECT_EQ(state.air_m.recordCount(), 0);
    EXPECT_TRUE(storedKeys().empty());
    EXPECT_FALSE(state.db.airway.active());
    EXPECT_EQ(progress.calls, progressCalls(kAirwayCaption, 0, true));
}

// Two legs join PRG to BAL, a "B" leg of UL1 and an "L" leg of W22. PRG is the greater
// ident, so both segments are written from BAL; the key keeps PRG first.
TEST_F(AirwayConversion, WorkedExample) {
    const Point PRG{"PRG", 50.1, 14.26};
    const Point BAL{"BAL", 49.5, 9.25};
    putLegs({{"W22", "L", PRG, BAL}, {"UL1", "B", PRG, BAL}});
    prepareKeys();
    convertAirways(state);

    EXPECT_EQ(kolmar::test::readFile(awyPath()),
              xplaneFile(640, {
                                  "BAL    49.500000  009.250000 PRG    50.100000  014.260000 1 055 240 UL1-W22",
                                  "BAL    49.500000  009.250000 PRG    50.100000  014.260000 2 240 460 UL1",
                              }));
    EXPECT_EQ(storedKeys(), std::vector<std::string>{"PRG  BAL  "});
    EXPECT_EQ(segmentRecords(), (std::vector<std::string>{"BAL  |PRG  |UL1-W22", "BAL  |PRG  |UL1"}));
    EXPECT_FALSE(state.db.airway.active()) << "the pass closes its query";
    EXPECT_EQ(progress.calls, progressCalls(kAirwayCaption, 2, true));
    ASSERT_EQ(state.written.size(), 1u);
    EXPECT_EQ(state.written[0].path, awyPath());
    EXPECT_EQ(state.written[0].lines, 6u);
}

TEST_F(AirwayConversion, MissingFolderEndsThePass) {
    putLegs({{"UL1", "L", AAA, BBB}});
    prepareKeys();
    state.XpPath = (dir / "missing").string() + "/";
    EXPECT_EQ(kolmar::test::errorOf([&] { convertAirways(state); }), "Invalid filename");
    EXPECT_TRUE(state.written.empty());
}

struct AirwayCase {
    const char* name;
    std::vector<Leg> legs;
    bool orderByLeg;  // rows in the order of the legs instead of the query's own order
    std::vector<std::string> lines;
    std::vector<std::string> keys;  // in the order of `klic`
};

void PrintTo(const AirwayCase& test, std::ostream* os) { *os << test.name; }

class AirwayCases : public PassTest, public ::testing::WithParamInterface<AirwayCase> {};

TEST_P(AirwayCases, WritesTheSegments) {
    const AirwayCase& test = GetParam();
    putLegs(test.legs);
    if (test.orderByLeg) orderAirwayByLeg();
    prepareKeys();
    convertAirways(state);

    EXPECT_EQ(kolmar::test::readFile(awyPath()), xplaneFile(640, test.lines));
    EXPECT_EQ(storedKeys(), test.keys);
    EXPECT_EQ(progress.calls, progressCalls(kAirwayCaption, static_cast<int>(test.legs.size()), true));
}

std::vector<Leg> legsOf(const std::vector<std::string>& airways, const Point& from, const Point& to) {
    std::vector<Leg> legs;
    for (const std::string& airway : airways) legs.push_back({airway, "L", from, to});
    return legs;
}

std::vector<Leg> joined(std::vector<Leg> first, const std::vector<Leg>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const Point kNoIdent{std::nullopt, 50.0, 14.0};

INSTANTIATE_TEST_SUITE_P(
    Groups, AirwayCases,
    ::testing::Values(
        AirwayCase{"SingleLowLeg", {{"UL1", "L", AAA, BBB}}, false, {kAaaBbb + kLow + "UL1"}, {"AAA  BBB  "}},
        // A group of "B" legs gives a low and a high segment with the same names; both are
        // written, each at its level.
        AirwayCase{"BothLevelsOnly",
                   {{"UL1", "B", AAA, BBB}, {"UL2", "B", AAA, BBB}},
                   true,
                   {kAaaBbb + kLow + "UL1-UL2", kAaaBbb + kHigh + "UL1-UL2"},
                   {"AAA  BBB  "}},
        // Held in both directions at both levels: each level is written once, although the
        // two copies of a level are not neighbours after sorting.
        AirwayCase{"BothDirectionsOncePerLevel",
                   {{"UL1", "B", AAA, BBB}, {"UL1", "B", BBB, AAA}},
                   true,
                   {kAaaBbb + kLow + "UL1", kAaaBbb + kHigh + "UL1"},
                   {"AAA  BBB  ", "BBB  AAA  "}},
        // The query brings "B" before "H" before "L", whatever the order of the table.
        AirwayCase{"BothHighLow",
                   {{"UL3", "L", AAA, BBB}, {"UH2", "H", AAA, BBB}, {"UL1", "B", AAA, BBB}},
                   false,
                   {kAaaBbb + kLow + "UL1-UL3", kAaaBbb + kHigh + "UL1-UH2"},
                   {"AAA  BBB  "}},
        // Legs of no known level store nothing, yet their key blocks a later group of the
        // same pair, which comes back after another pair.
        AirwayCase{"OtherLevelsEnterKeysOnly",
                   {{"X1", "x", AAA, BBB},
                    {"X2", std::nullopt, AAA, BBB},
                    {"X3", "l", AAA, BBB},
                    {"X4", "", AAA, BBB},
                    {"C1", "L", BBB, CCC},
                    {"X5", "H", AAA, BBB}},
                   true,
                   {"BBB    49.000000  015.000000 CCC    48.000000  016.000000 " + kLow + "C1"},
                   {"AAA  BBB  ", "BBB  CCC  "}},
        // Idents that differ only in letter case sort together, so the pair AB-CD comes
        // back after ab-CD; the key test, like the database, ignores letter case.
        AirwayCase{"ReturningPairIsDropped",
                   {{"A1", "B", {"AB", 50.0, 14.0}, {"CD", 49.0, 15.0}},
                    {"A2", "H", {"ab", 50.0, 14.0}, {"CD", 49.0, 15.0}},
                    {"A3", "L", {"AB", 50.0, 14.0}, {"CD", 49.0, 15.0}}},
                   false,
                   {"AB     50.000000  014.000000 CD     49.000000  015.000000 " + kLow + "A1",
                    "AB     50.000000  014.000000 CD     49.000000  015.000000 " + kHigh + "A1"},
                   {"AB   CD   "}},
        // CCC-AAA is written from AAA and sorts before BBB-CCC; its key keeps CCC first.
        AirwayCase{"ExchangedEndpoints",
                   {{"A1", "L", BBB, CCC}, {"A2", "L", CCC, AAA}},
                   false,
                   {"AAA    50.000000  014.000000 CCC    48.000000  016.000000 " + kLow + "A2",
                    "BBB    49.000000  015.000000 CCC    48.000000  016.000000 " + kLow + "A1"},
                   {"BBB  CCC  ", "CCC  AAA  "}},
        AirwayCase{"EqualIdentsStayInOrder",
                   {{"A1", "L", AAA, {"AAA", 49.0, 15.0}}},
                   false,
                   {"AAA    50.000000  014.000000 AAA    49.000000  015.000000 " + kLow + "A1"},
                   {"AAA  AAA  "}},
        // AB+CDE and ABC+DE give the same group pair ABCDE: one group, built from AB-CDE.
        AirwayCase{"SameGroupPair",
                   {{"A1", "L", {"AB", 50.0, 14.0}, {"CDE", 49.0, 15.0}},
                    {"A2", "H", {"ABC", 48.0, 16.0}, {"DE", 47.0, 17.0}}},
                   false,
                   {"AB     50.000000  014.000000 CDE    49.000000  015.000000 " + kLow + "A1",
                    "AB     50.000000  014.000000 CDE    49.000000  015.000000 " + kHigh + "A2"},
                   {"AB   CDE  "}},
        // Only the first 57 characters of the names reach the line.
        AirwayCase{"LongNamesAreCut",
                   legsOf({"AWY101", "AWY102", "AWY103", "AWY104", "AWY105", "AWY106", "AWY107", "AWY108",
                           "AWY109", "AWY110", "AWY111", "AWY112"},
                          AAA, BBB),
                   true,
                   {kAaaBbb + kLow + "AWY101-AWY102-AWY103-AWY104-AWY105-AWY106-AWY107-AWY108-A"},
                   {"AAA  BBB  "}},
        // Both directions are stored with the same key and key1; the second is left out when
        // the names agree in their first 30 characters...
        AirwayCase{"NamesCompareThirtyCharacters",
                   joined(legsOf({"AWY001", "AWY002", "AWY003", "AWY004", "AWY005"}, AAA, BBB),
                          legsOf({"AWY001", "AWY002", "AWY003", "AWY004", "AWY009"}, BBB, AAA)),
                   true,
                   {kAaaBbb + kLow + "AWY001-AWY002-AWY003-AWY004-AWY005"},
                   {"AAA  BBB  ", "BBB  AAA  "}},
        // ...and written when they differ within them.
        AirwayCase{"NamesDifferWithinThirty",
                   joined(legsOf({"AWY001", "AWY002", "AWY003", "AWY004", "AWY005"}, AAA, BBB),
                          legsOf({"AWY001", "AWY002", "AWY003", "AWY009", "AWY005"}, BBB, AAA)),
                   true,
                   {kAaaBbb + kLow + "AWY001-AWY002-AWY003-AWY004-AWY005",
                    kAaaBbb + kLow + "AWY001-AWY002-AWY003-AWY009-AWY005"},
                   {"AAA  BBB  ", "BBB  AAA  "}},
        // An empty ident leaves six blanks, which the written line loses.
        AirwayCase{"EmptyFirstIdent",
                   {{"A1", "L", kNoIdent, BBB}},
                   false,
                   {"50.000000  014.000000 BBB    49.000000  015.000000 " + kLow + "A1"},
                   {"     BBB  "}},
        AirwayCase{"EmptySecondIdentComesFirst",
                   {{"A1", "L", BBB, kNoIdent}},
                   false,
                   {"50.000000  014.000000 BBB    49.000000  015.000000 " + kLow + "A1"},
                   {"BBB       "}}),
    kolmar::test::ByCaseName());

// The records behind the lines: `key` and `key1` are the idents of the written endpoints,
// `av` the first 30 characters of the names, empty when the first ident is empty (the
// names are then the ninth word of the text).
TEST_F(AirwayConversion, SegmentRecords) {
    putLegs(joined(legsOf({"AWY101", "AWY102", "AWY103", "AWY104", "AWY105", "AWY106"}, CCC, AAA),
                   {{"A1", "H", kNoIdent, BBB}}));
    orderAirwayByLeg();
    prepareKeys();
    convertAirways(state);

    EXPECT_EQ(segmentRecords(), (std::vector<std::string>{"     |BBB  |", "AAA  |CCC  |AWY101-AWY102-AWY103-AWY104-AW"}));
    // Each record stands for a typed segment; its line is made from the segment, the empty
    // ident's blanks trimmed off.
    state.air_m.first();
    ASSERT_EQ(state.air_m.asInteger("level"), 2);
    const auto segment = navdata::groupSegment(
        state.airwayGroups.at(static_cast<std::size_t>(state.air_m.asInteger("group"))), navdata::AirwayLevel::High);
    ASSERT_TRUE(segment);
    const navdata::AirwaySegment& high = *segment;
    EXPECT_EQ(high.ends.first.ident, "");
    EXPECT_EQ(high.ends.second.ident, "BBB");
    EXPECT_EQ(high.level, navdata::AirwayLevel::High);
    EXPECT_EQ(high.base, 240);
    EXPECT_EQ(high.top, 460);
    EXPECT_EQ(high.airways, std::vector<std::string>{"A1"});
    EXPECT_EQ(kolmar::test::readCrlfLines(awyPath()).at(3),
              std::string("50.000000  014.000000 BBB    49.000000  015.000000 ") + kHigh + "A1");
}

// A coordinate that rounds up to one more integer digit makes its endpoint block one
// character longer. The blocks are exchanged whole and the keys come from their idents, so
// the line stays well formed.
struct RoundingCase {
    const char* name;
    Leg leg;
    std::string line;
    std::string record;  // key|key1|av
    std::string key;     // klic
};

void PrintTo(const RoundingCase& test, std::ostream* os) { *os << test.name; }

class AirwayRoundingEdge : public PassTest, public ::testing::WithParamInterface<RoundingCase> {};

TEST_P(AirwayRoundingEdge, KeepsTheEndpointBlocksWhole) {
    const RoundingCase& test = GetParam();
    putLegs({test.leg});
    prepareKeys();
    convertAirways(state);

    EXPECT_EQ(kolmar::test::readFile(awyPath()), xplaneFile(640, {test.line}));
    EXPECT_EQ(segmentRecords(), std::vector<std::string>{test.record});
    EXPECT_EQ(storedKeys(), std::vector<std::string>{test.key});
}

INSTANTIATE_TEST_SUITE_P(
    Coordinates, AirwayRoundingEdge,
    ::testing::Values(
        RoundingCase{"FirstBlockLonger",
                     {"A1", "L", {"AAA", 9.9999999, 20.0}, {"BBB", 10.5, 20.5}},
                     "AAA    010.000000  020.000000 BBB    10.500000  020.500000 1 055 240 A1",
                     "AAA  |BBB  |A1",
                     "AAA  BBB  "},
        RoundingCase{"LongerBlockMovesBack",
                     {"A1", "L", {"ZZZ", 9.9999999, 99.9999999}, {"BBB", 10.5, 20.5}},
                     "BBB    10.500000  020.500000 ZZZ    010.000000  0100.000000 1 055 240 A1",
                     "BBB  |ZZZ  |A1",
                     "ZZZ  BBB  "},
        RoundingCase{"LongerBlockMovesFirst",
                     {"A1", "H", {"ZZZ", 50.0, 14.0}, {"BBB", -9.9999999, 9.9999999}},
                     "BBB   -010.000000  0010.000000 ZZZ    50.000000  014.000000 2 240 460 A1",
                     "BBB  |ZZZ  |A1",
                     "ZZZ  BBB  "}),
    kolmar::test::ByCaseName());

}  // namespace
}  // namespace kolmar::classic
