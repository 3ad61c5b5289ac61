// SPDX-License-Identifier: GPL-3.0-or-later
// The fix pass: one line per waypoint of query `wpq`, in query order, in the fix file form.

#include "xplane/classic/fix_file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "jet/format/value.h"
#include "platform/error.h"

#include "support/pass_fixture.h"

namespace kolmar::classic {
namespace {

using test::PassTest;
using test::Point;
using test::xplaneFile;
using test::progressCalls;

// "Přenos FIX" in Windows-1250, the code page of the program's own texts.
constexpr const char* kFixCaption = "P\xF8"
                                    "enos FIX";

using FixFileWriter = PassTest;

TEST_F(FixFileWriter, EmptyTableWritesHeaderAndTerminatorOnly) {
    putWaypoints({});
    writeFixFile(state);

    EXPECT_EQ(kolmar::test::readFile(fixPath()), xplaneFile(600, {}));
    EXPECT_EQ(progress.calls, progressCalls(kFixCaption, 0, false));
    ASSERT_EQ(state.written.size(), 1u);
    EXPECT_EQ(state.written[0].path, fixPath());
    EXPECT_EQ(state.written[0].lines, 4u);
}

TEST_F(FixFileWriter, LinesFollowTheIdentOrder) {
    putWaypoints({{"XYZ", -33.9, -70.5}, {"ABCDE", 50.1, 14.26}, {"LKPR", 50.100833, 14.26}});
    writeFixFile(state);

    EXPECT_EQ(kolmar::test::readFile(fixPath()), xplaneFile(600, {
                                                                     " 50.100000  014.260000 ABCDE",
                                                                     " 50.100833  014.260000 LKPR",
                                                                     "-33.900000 -070.500000 XYZ",
                                                                 }));
    EXPECT_EQ(progress.calls, progressCalls(kFixCaption, 3, false));
    EXPECT_EQ(state.written.at(0).lines, 7u);
}

// Every row gives exactly one line, unfiltered and unvalidated. The expected file follows
// the rows as the query returned them (rows of equal ident have no order of their own).
TEST_F(FixFileWriter, EveryRowGivesItsLine) {
    const std::vector<Point> points{
        {"DUP", 1.5, 2.5},
        {"DUP", -3.5, -4.5},
        {std::nullopt, 1.0, 2.0},              // empty ident: the line ends with a blank
        {"NUL", std::nullopt, std::nullopt},   // empty coordinates are written as zero
        {"EDGE", 9.9999999, 99.9999999},       // the zero in front is decided before rounding
        {"TINY", -0.0000001, 9.9999999},
        {"HALF", 45.0078125, -180.0},
    };
    const std::map<std::int64_t, std::string> lineOfRow{
        {1, " 01.500000  002.500000 DUP"},
        {2, "-03.500000 -004.500000 DUP"},
        {3, " 01.000000  002.000000 "},
        {4, " 00.000000  000.000000 NUL"},
        {5, " 010.000000  0100.000000 EDGE"},
        {6, "-00.000000  0010.000000 TINY"},
        {7, " 45.007813 -180.000000 HALF"},
    };
    putWaypoints(points);
    writeFixFile(state);

    std::vector<std::string> expected;
    std::vector<std::int64_t> rowOrder;
    jet::Query& wpq = state.db.wpq;
    ASSERT_TRUE(wpq.active()) << "wpq stays open after the pass";
    for (wpq.first(); !wpq.eof(); wpq.next()) {
        rowOrder.push_back(wpq.asInteger("ID"));
        expected.push_back(lineOfRow.at(rowOrder.back()));
    }
    ASSERT_EQ(rowOrder.size(), points.size());
    EXPECT_EQ(rowOrder.front(), 3) << "the empty ident sorts first";
    EXPECT_EQ(kolmar::test::readFile(fixPath()), xplaneFile(600, expected));
}

TEST_F(FixFileWriter, MissingFolderEndsThePass) {
    putWaypoints({{"ABC", 1.0, 2.0}});
    state.XpPath = (dir / "missing").string() + "/";
    EXPECT_EQ(kolmar::test::errorOf([&] { writeFixFile(state); }), "Invalid filename");
    EXPECT_TRUE(state.written.empty());
}

TEST_F(FixFileWriter, MissingColumnIsNamed) {
    state.db.ND.putTable(jet::TableData{"Waypoints",
                                        {{"ID", jet::ColumnType::Long},
                                         {"Ident", jet::ColumnType::Text, 5},
                                         {"Latitude", jet::ColumnType::Double}},
                                        {}});
    try {
        writeFixFile(state);
        FAIL() << "no error";
    } catch (const kolmar::Error& error) {
        EXPECT_NE(std::string(error.what()).find("Longtitude"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(fixPath()));
}

}  // namespace
}  // namespace kolmar::classic
