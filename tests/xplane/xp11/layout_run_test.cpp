// SPDX-License-Identifier: GPL-3.0-or-later
// The loading of X-Plane's default data beside the run.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/test_support.h"
#include "xplane/xp11/layout_run.h"

namespace kolmar::xp11 {
namespace {

namespace fs = std::filesystem;

// A run dropped while its default data is still loading (a run that fails at once, at the copy
// of X-Plane's files) waits for the loading before anything the loading writes into is gone:
// here the warning of the row passed over, which comes when the fix file is read whole. A
// warning written into the destroyed list is what the address sanitizer reports (as memory
// lost); without it the test shows that the run is dropped and the loading done.
TEST(LayoutRun, ARunDroppedWhileItsDefaultDataLoadsWaitsForTheLoadingFirst) {
    test::TempDir folder;
    std::string fixes = "I\r\n1101 Version - data cycle 1310\r\n\r\n 50.0 200.0 ABCDE ENRT LK 2105426\r\n";
    for (int row = 0; row < 200000; ++row)
        fixes += " 50.00000000  014.00000000 FIX" + std::to_string(row % 100) + " ENRT LK 2105426\r\n";
    test::writeFile(folder / "earth_fix.dat", fixes + "99\r\n");
    for (int run = 0; run < 3; ++run) {
        auto dropped = std::make_unique<LayoutRun>();
        startLoadingDefaultData(*dropped, folder.path().string() + "/");
        dropped.reset();
    }
    LayoutRun waited;
    startLoadingDefaultData(waited, folder.path().string() + "/");
    waitForDefaultData(waited);
    EXPECT_EQ(waited.defaultDataWarnings.size(), 1u);
}

}  // namespace
}  // namespace kolmar::xp11
