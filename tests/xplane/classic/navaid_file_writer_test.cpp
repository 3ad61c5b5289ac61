// SPDX-License-Identifier: GPL-3.0-or-later
// The navaid file writer: the rows of the classic navaid file sorted by row code and name,
// written as "earth_nav.dat".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navdata/text_words.h"
#include "xplane/classic/navaid_file_writer.h"
#include "xplane/classic/navaids_fixture.h"
#include "platform/error.h"

namespace kolmar::classic {
namespace {

using navdata::LineWords;

// A record at 50.1 / 14.26 with everything else set to plain values.
NavRecord at(std::int32_t typ, std::string id, std::string name) {
    return NavRecord{typ, 50.1, 14.26, 123, 415, 75, 0.0, std::move(id), std::move(name)};
}

class WriterTest : public NavaidsTest {
protected:
    std::vector<std::string> write(const std::vector<NavRecord>& records) {
        for (const NavRecord& r : records) addNavxp(r);
        if (!navRows.active()) navRows.open();
        classic::writeNavaidRows(state, navRows);
        return writtenDataLines();
    }
};

TEST_F(WriterTest, NdbLineInLayoutA) {
    const std::vector<std::string> lines = write({at(2, "AB", "SAMPLE NDB")});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "2  50.10000000  014.26000000    123   415  75    0.0 AB   SAMPLE NDB");
    EXPECT_EQ(lines[0].size(), 68u);
}

TEST_F(WriterTest, GlideslopeLineInLayoutB) {
    const std::vector<std::string> lines =
        write({NavRecord{6, 50.1, 14.26, 300, 10950, 20, 245.12 + 300000.0, "IABC", "ABCD 25L GS"}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "6  50.10000000  014.26000000    300 10950  20  300245.120 IABC ABCD 25L GS");
}

TEST_F(WriterTest, SixthPieceByRowCode) {
    struct Case {
        std::int32_t typ;
        double flags;
        std::string piece;  // the sixth piece with the blanks around it
    };
    const std::vector<Case> cases = {
        {2, 0.0, "  75    0.0 "},         {3, 0.0, "  75    0.0 "},
        {3, 0.25, "  75    0.3 "},        {3, -0.04, "  75    0.0 "},
        {3, 1234567.0, "  75 1234567.0 "},
        {4, 244.947, "  75     244.947 "}, {5, 0.0, "  75       0.000 "},
        {6, 0.0625, "  75       0.063 "}, {7, 83.4, "  75      83.400 "},
        {8, 0.0, "  75       0.000 "},   {9, 0.0, "  75       0.000 "},
        {10, 0.0, "  75       0.000 "},  {11, 0.0, "  75       0.000 "},
        {12, 0.0, "  75       0.000 "},  {13, 0.0, "  75       0.000 "},
    };
    for (const Case& c : cases) {
        navRows.close();
        NavRecord r = at(c.typ, "ABC", "N");
        r.flags = c.flags;
        const std::vector<std::string> lines = write({r});
        ASSERT_EQ(lines.size(), 1u);
        const std::string expected = std::to_string(c.typ) +
                                     "  50.10000000  014.26000000    123   415" + c.piece + "ABC  N";
        EXPECT_EQ(lines[0], expected) << "typ " << c.typ;
    }
}

TEST_F(WriterTest, CoordinatesIdentsAndNumbers) {
    struct Case {
        NavRecord record;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{13, -33.5, 151.25, 10, 11390, 195, 0.0, "SY", "SYDNEY DME"},
         "13 -33.50000000  151.25000000     10 11390 195       0.000 SY   SYDNEY DME"},
        {{3, 5.5, -8.25, 0, 11390, 25, 0.0, "ABCDE", "X VOR"},
         "3  05.50000000 -008.25000000      0 11390  25    0.0 ABCDE X VOR"},
        {{3, 49.5, -2.25, -12, 11390, 25, 0.0, "ABCD", ""},
         "3  49.50000000 -002.25000000    -12 11390  25    0.0 ABCD "},
        {{12, 49.5, 2.25, 1234567, 123456, 1234, 0.0, "", "BIG"},
         "12  49.50000000  002.25000000 1234567 123456 1234       0.000      BIG"},
        {{7, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
          std::nullopt, std::nullopt},
         "7  00.00000000  000.00000000      0     0   0       0.000      "},
    };
    for (const Case& c : cases) {
        navRows.close();
        EXPECT_EQ(write({c.record}), std::vector<std::string>{c.line});
    }
}

TEST_F(WriterTest, OrderedByRowCodeThenNameIgnoringCase) {
    const std::vector<std::string> lines = write({
        at(12, "D1", "ALPHA DME"),
        at(3, "V1", "zulu VOR"),
        at(6, "G1", "AAAA GS"),
        at(2, "N1", "ZULU NDB"),
        at(3, "V2", "ALPHA VOR"),
        at(4, "L1", "ZZZZ ILS"),
        at(3, "V3", "Zulu VOR"),
        at(2, "N2", "alpha NDB"),
    });
    std::vector<std::string> order;  // the idents, word 8 of each line
    for (const std::string& line : lines) order.emplace_back(LineWords(line).word(8));
    EXPECT_EQ(order, (std::vector<std::string>{"N2", "N1", "V2", "V1", "V3", "L1", "G1", "D1"}));
}

TEST_F(WriterTest, RowCodesOutside2To13GiveNoLine) {
    const std::vector<std::string> lines = write({
        at(3, "A", "BEFORE"),
        at(0, "B", "ZERO"),
        at(1, "C", "ONE"),
        at(14, "D", "FOURTEEN"),
        at(-3, "E", "NEGATIVE"),
        NavRecord{.lat = 1.0, .id = "F", .name = "UNSET"},
        at(13, "G", "AFTER"),
    });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "3  50.10000000  014.26000000    123   415  75    0.0 A    BEFORE");
    EXPECT_EQ(lines[1], "13  50.10000000  014.26000000    123   415  75       0.000 G    AFTER");
}

TEST_F(WriterTest, EmptyNavxpGivesTheFourLineFile) {
    classic::writeNavaidFile(state);
    EXPECT_EQ(kolmar::test::readFile(navPath()), "I\r\n810 Version - 2013.10\r\n\r\n99\r\n");
    ASSERT_EQ(state.written.size(), 1u);
    EXPECT_EQ(state.written[0].path, navPath());
    EXPECT_EQ(state.written[0].lines, 4u);
    EXPECT_EQ(progress.calls, std::vector<std::string>{"hide"});
}

TEST_F(WriterTest, VersionLineFromTheCycleName) {
    for (const auto& [cycle, line] : std::vector<std::pair<std::string, std::string>>{
             {"0613", "810 Version - 2006.13"}, {"061", "810 Version - 2006.1"}, {"", "810 Version - 20."}}) {
        setCycleName(cycle);
        classic::writeNavaidFile(state);
        EXPECT_EQ(kolmar::test::readCrlfLines(navPath()).at(1), line);
    }
}

TEST_F(WriterTest, ReplacesTheFileAndRecordsIt) {
    kolmar::test::writeFile(dir / "earth_nav.dat", "old contents, longer than the new file will be\n");
    const std::vector<std::string> lines = write({at(2, "AB", "SAMPLE NDB"), at(3, "CD", "SAMPLE VOR")});
    EXPECT_EQ(lines.size(), 2u);
    ASSERT_EQ(state.written.size(), 1u);
    EXPECT_EQ(state.written[0].lines, 6u);
    EXPECT_EQ(progress.calls, std::vector<std::string>{"hide"});
}

TEST_F(WriterTest, FailureLeavesThePanelAndRecordsNothing) {
    state.XpPath = (dir / "missing").string() + "/";
    addNavxp(at(2, "AB", "SAMPLE NDB"));
    EXPECT_EQ(kolmar::test::errorOf([&] { classic::writeNavaidRows(state, navRows); }), "Invalid filename");
    EXPECT_TRUE(state.written.empty());
    EXPECT_TRUE(progress.calls.empty());
}

}  // namespace
}  // namespace kolmar::classic
