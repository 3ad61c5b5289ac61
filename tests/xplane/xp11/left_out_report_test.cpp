// SPDX-License-Identifier: GPL-3.0-or-later
// The report of what a run in the X-Plane 11/12 layouts left out.

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "support/test_support.h"
#include "xplane/xp11/left_out_report.h"

namespace kolmar::xp11 {
namespace {

TEST(LeftOutReport, PositionsHaveSixDecimalsAndNoFilling) {
    EXPECT_EQ(reportPosition(50.1, 14.26), "50.100000 14.260000");
    EXPECT_EQ(reportPosition(-7.5, -179.9999999), "-7.500000 -180.000000");
    EXPECT_EQ(reportPosition(0, 0), "0.000000 0.000000");
}

TEST(LeftOutReport, HoldsTheSummaryThenOneLineForEachRowInItsOwnLine) {
    test::TempDir dir;
    LayoutRun run;
    run.unresolved = {1, 2, 3, 4};
    run.leftOut = {"fix AB at 1.000000 2.000000: a reason", "navaid row 2 X \"NAME\rWITH\tCONTROLS\" at 0 0: a reason"};
    const std::string path = (dir / "left_out.txt").string();
    test::writeFile(dir / "left_out.txt", "an earlier report, longer than this one will be ...........................");
    writeLeftOutReport(run, path);
    EXPECT_EQ(test::readFile(dir / "left_out.txt"),
              "Left out as unresolved: 1 fixes, 2 navaids, 3 airway segments; fixes made for airway ends: 4\r\n"
              "fix AB at 1.000000 2.000000: a reason\r\n"
              "navaid row 2 X \"NAME WITH CONTROLS\" at 0 0: a reason\r\n");
}

TEST(LeftOutReport, LiesBesideTheCopyOfTheNavaidFile) {
    EXPECT_EQ(leftOutReportPath("kolmar"), std::string("kolmar") + platform::pathSeparator() + "left_out.txt");
}

}  // namespace
}  // namespace kolmar::xp11
