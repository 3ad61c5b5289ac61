// SPDX-License-Identifier: GPL-3.0-or-later
// X-Plane's navaid file kept as earth_nav.ori, and the record of the files the program wrote.

#include "xplane/original_navaid_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/file_checksum.h"
#include "support/test_support.h"

namespace kolmar::xplane {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

TEST(OriginalNavaidFile, TheRecordLiesBesideTheCopyAndRecognisesTheFileWritten) {
    // An installed program keeps its copy in a data folder of the user, not in its own folder.
    test::TempDir dir;
    navdata::ConversionState state;
    state.ExeDir = (dir / "program").string();
    state.DataDir = (dir / "data").string();
    state.XpPath = (dir / "xp").string() + "/";
    fs::create_directories(dir / "program");
    fs::create_directories(dir / "xp");
    writeFile(dir / "xp" / "earth_nav.dat", "X-Plane's own");

    EXPECT_TRUE(keepOriginalNavaidFile(state));
    EXPECT_EQ(readFile(dir / "data" / "earth_nav.ori"), "X-Plane's own");

    writeFile(dir / "written", "the program's");
    recordWrittenNavaidFile(state, platform::sha256OfFile((dir / "written").string()));
    EXPECT_TRUE(fs::exists(dir / "data" / "earth_nav.sha256"));
    EXPECT_TRUE(fs::is_empty(dir / "program"));

    fs::rename(dir / "written", dir / "xp" / "earth_nav.dat");
    EXPECT_FALSE(keepOriginalNavaidFile(state));
    EXPECT_EQ(readFile(dir / "data" / "earth_nav.ori"), "X-Plane's own");
}

// Two X-Plane folders whose paths give the same name ("/x - y/" and "/x/y/") keep their
// originals apart: the folder of the one converted first names it, the other gets a number.
TEST(OriginalNavaidFile, FoldersOfOriginalsOfTwoXPlaneFoldersOfOneNameAreNumbered) {
    test::TempDir dir;
    navdata::ConversionState state;
    state.DataDir = dir.path().string();
    const std::string first = "/x - y/", second = "/x/y/";
    EXPECT_EQ(originalsFolder(state, first), state.DataDir + "/x - y");
    claimOriginalsFolder(originalsFolder(state, first), first);
    EXPECT_EQ(originalsFolder(state, first), state.DataDir + "/x - y");
    EXPECT_EQ(originalsFolder(state, second), state.DataDir + "/x - y (2)");
    claimOriginalsFolder(originalsFolder(state, second), second);
    EXPECT_EQ(originalsFolder(state, second), state.DataDir + "/x - y (2)");
    EXPECT_EQ(readFile(dir / "x - y (2)" / "folder.txt"), second + "\n");
    // A path too long for one name keeps its end.
    const std::string deep = "/" + std::string(300, 'a') + "/X-Plane 10/Resources/default data/";
    const std::string name = fs::path(originalsFolder(state, deep)).filename().string();
    EXPECT_EQ(name.size(), 200u);
    EXPECT_EQ(name.substr(name.size() - 41), "a - X-Plane 10 - Resources - default data");
}

// The file naming a folder's X-Plane folder is read only when it is a regular file: a named
// pipe in its place would block the run, a link to /dev/zero fill the memory.
TEST(OriginalNavaidFile, AFolderNameFileThatIsNoRegularFileIsRefusedNamingIt) {
    test::TempDir dir;
    navdata::ConversionState state;
    state.DataDir = dir.path().string();
    fs::create_directories(dir / "x - y");
    const fs::path named = dir / "x - y" / "folder.txt";
    ASSERT_EQ(::mkfifo(named.c_str(), 0600), 0);
    EXPECT_EQ(test::errorOf([&] { (void)originalsFolder(state, "/x/y/"); }),
              "Cannot read " + named.string() + ": it is a named pipe (FIFO)");
    fs::remove(named);
    fs::create_symlink("/dev/zero", named);
    EXPECT_EQ(test::errorOf([&] { (void)originalsFolder(state, "/x/y/"); }),
              "Cannot read " + named.string() + ": it is a device");
}

}  // namespace
}  // namespace kolmar::xplane
