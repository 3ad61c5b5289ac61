// SPDX-License-Identifier: GPL-3.0-or-later
// kolmar-cli without settings on a machine where X-Plane lists its installation in
// ~/.x-plane/x-plane_install_12.txt (a home folder of the test's own): the folder not found is
// told with the one found, which the run does not take until it is given.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace {

using kolmar::test::fixture;
using kolmar::test::readFile;
using kolmar::test::TempDir;
using kolmar::test::writeFile;
namespace fs = std::filesystem;

TEST(CliOfferedFolders, AFolderXPlaneListsIsToldWithTheOneNotFound) {
    TempDir root;
    const fs::path home = root / "home";
    const fs::path data = root / "X-Plane 12" / "Resources" / "default data";
    fs::create_directories(home / ".x-plane");
    fs::create_directories(root / "settings");
    fs::create_directories(data);
    fs::copy_file(fixture("region/earth_nav.dat"), data / "earth_nav.dat");
    writeFile(home / ".x-plane" / "x-plane_install_12.txt", (root / "X-Plane 12").string() + "/\n");
    const std::string command = "HOME='" + home.string() + "' " + KOLMAR_CLI_PATH + " --home '" +
                                (root / "settings").string() + "' > '" + (root / "out").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << "an offered folder is not taken on its own";
    const std::string output = readFile(root / "out");
    EXPECT_NE(output.find("kolmar-cli: X-Plane's navaid file earth_nav.dat was not found in "), std::string::npos)
        << output;
    EXPECT_NE(output.find("\nFound on this machine: " + data.string() + "/ (to use it, give it with --xp).\n"),
              std::string::npos)
        << output;
}

}  // namespace
