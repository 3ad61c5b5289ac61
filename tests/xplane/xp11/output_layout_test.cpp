// SPDX-License-Identifier: GPL-3.0-or-later
// Which layouts a run writes and where: the default data's navaid file version decides
// (XP-NAV1150: "1150 Version" on the second row, X-Plane 11.50 and later; XP-NAV1100 for
// 11.00 to 11.49; X-Plane 12 loads 11.50 or later navdata), and the newer layouts go into
// X-Plane's "Custom Data" folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/error.h"
#include "support/case_names.h"
#include "support/test_support.h"
#include "xplane/xp11/output_layout.h"

namespace kolmar::xp11 {
namespace {

namespace fs = std::filesystem;

// An X-Plane folder whose default data holds a navaid file of `version`.
struct XPlaneFolder {
    test::TempDir dir;
    std::string defaultData;

    explicit XPlaneFolder(int version, const std::string& resources = "Resources") {
        fs::create_directories(dir / resources / "default data");
        defaultData = (dir / resources / "default data").string() + "/";
        test::writeFile(defaultData + "earth_nav.dat",
                        "I\r\n" + std::to_string(version) + " Version - data cycle 1310\r\n\r\n99\r\n");
    }
    std::string root() const { return dir.path().string(); }
};

struct VersionCase {
    const char* name;
    int defaultVersion;
    int navVersion;
    int fixVersion;
    int awyVersion;
};

void PrintTo(const VersionCase& test, std::ostream* os) { *os << test.name; }

class AutomaticLayout : public testing::TestWithParam<VersionCase> {};

TEST_P(AutomaticLayout, FollowsTheDefaultDataVersion) {
    const VersionCase& c = GetParam();
    XPlaneFolder xplane(c.defaultVersion);
    const OutputLayout layout = chooseLayout(LayoutRequest::Auto, xplane.defaultData);
    EXPECT_EQ(layout.navVersion, c.navVersion);
    EXPECT_EQ(layout.fixVersion, c.fixVersion);
    EXPECT_EQ(layout.awyVersion, c.awyVersion);
    EXPECT_EQ(layout.folder, layout.classic() ? xplane.defaultData : xplane.root() + "/Custom Data/");
}

const VersionCase kVersionCases[] = {
    {"XPlane10", 810, 810, 600, 640},
    {"XPlane11Before1150", 1100, 1100, 1101, 1100},
    {"XPlane11From1150", 1150, 1150, 1101, 1100},
    {"XPlane12", 1200, 1150, 1101, 1100},
    {"NoVersion", 0, 810, 600, 640},
};

INSTANTIATE_TEST_SUITE_P(Versions, AutomaticLayout, testing::ValuesIn(kVersionCases),
                         kolmar::test::ByCaseName());

TEST(OutputLayout, ARequestOverridesTheDefaultDataVersion) {
    XPlaneFolder xplane(1200);
    EXPECT_TRUE(chooseLayout(LayoutRequest::Classic, xplane.defaultData).classic());
    XPlaneFolder old(810);
    const OutputLayout layout = chooseLayout(LayoutRequest::Xp11, old.defaultData);
    EXPECT_EQ(layout.navVersion, 1150);
    EXPECT_EQ(layout.folder, old.root() + "/Custom Data/");
}

TEST(OutputLayout, CustomDataInAnotherLetterCaseIsUsed) {
    XPlaneFolder xplane(1150, "resources");
    fs::create_directory(xplane.dir / "CUSTOM DATA");
    EXPECT_EQ(customDataFolder(xplane.defaultData), xplane.root() + "/CUSTOM DATA/");
}

TEST(OutputLayout, AMissingCustomDataIsCreated) {
    XPlaneFolder xplane(1150);
    const std::string folder = customDataFolder(xplane.defaultData);
    EXPECT_FALSE(fs::exists(folder));
    makeFolder(folder);
    EXPECT_TRUE(fs::is_directory(xplane.dir / "Custom Data"));
    makeFolder(folder);  // an existing folder is no error
}

TEST(OutputLayout, CustomDataThatCannotBeCreatedIsReported) {
    XPlaneFolder xplane(1150);
    fs::permissions(xplane.dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
    const std::string folder = customDataFolder(xplane.defaultData);
    fs::permissions(xplane.dir.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    std::string message;
    {
        test::AsNobody nobody;
        try {
            makeFolder(folder);
        } catch (const Error& error) {
            message = error.what();
        }
    }
    fs::permissions(xplane.dir.path(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(message, "Cannot create the folder " + xplane.root() + "/Custom Data: Permission denied");
}

TEST(OutputLayout, AFileNamedCustomDataIsReported) {
    XPlaneFolder xplane(1150);
    test::writeFile(xplane.dir / "Custom Data", "not a folder");
    try {
        makeFolder(customDataFolder(xplane.defaultData));
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create the folder " + xplane.root() + "/Custom Data: a file of that name is in the way");
    }
}

TEST(OutputLayout, ADefaultDataFolderOutsideXPlaneLeavesCustomDataUnknown) {
    test::TempDir dir;
    test::writeFile(dir / "earth_nav.dat", "I\r\n1150 Version - data cycle 1310\r\n99\r\n");
    try {
        chooseLayout(LayoutRequest::Auto, dir.folderString());
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "The folder " + dir.folderString() +
                                                 " is not X-Plane's \"Resources/default data\" folder, so X-Plane's "
                                                 "\"Custom Data\" folder is not known");
    }
    EXPECT_TRUE(chooseLayout(LayoutRequest::Classic, dir.folderString()).classic());
}

// However another program saved the default data's navaid file, its version is the one its
// readers read, and the newer layouts go into Custom Data.
TEST(OutputLayout, TheDefaultNavaidFileIsReadInEveryEncodingAndLineEnd) {
    for (const test::NamedForm& form : test::kSavedForms) {
        XPlaneFolder xplane(1150);
        test::writeFile(xplane.defaultData + "earth_nav.dat",
                        test::savedAs("I\r\n1150 Version - data cycle 1310\r\n\r\n99\r\n", form.form));
        const OutputLayout layout = chooseLayout(LayoutRequest::Auto, xplane.defaultData);
        EXPECT_EQ(layout.navVersion, 1150) << form.name;
        EXPECT_EQ(layout.folder, xplane.root() + "/Custom Data/") << form.name;
    }
}

// A navaid file of no version beside the fix or airway file of X-Plane 11/12: the classic
// layouts, which go into the default data, are refused.
TEST(OutputLayout, TheClassicLayoutsAreNotChosenOverNewerDefaultData) {
    for (const char* name : {"earth_fix.dat", "earth_awy.dat"}) {
        XPlaneFolder xplane(0);
        test::writeFile(xplane.defaultData + name, "I\r\n1101 Version - data cycle 1310\r\n99\r\n");
        EXPECT_EQ(test::errorOf([&] { chooseLayout(LayoutRequest::Auto, xplane.defaultData); }),
                  "The default data in " + xplane.defaultData + " holds " + name +
                      " of version 1101 (X-Plane 11 or 12), but its earth_nav.dat has no version of X-Plane 11 or "
                      "12; the default data is not written: choose the layout of the files to write");
    }
}

// A navaid file that is no regular file is refused naming it, not taken for a classic one.
TEST(OutputLayout, ANamedPipeInPlaceOfTheNavaidFileIsRefused) {
    XPlaneFolder xplane(1150);
    const std::string file = xplane.defaultData + "earth_nav.dat";
    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(test::errorOf([&] { chooseLayout(LayoutRequest::Auto, xplane.defaultData); }),
              "Cannot read " + file + ": it is a named pipe (FIFO)");
}

TEST(OutputLayout, LayoutRequestsAreAutoOrAVersion) {
    EXPECT_EQ(parseLayoutRequest("auto"), LayoutRequest::Auto);
    EXPECT_EQ(parseLayoutRequest("810"), LayoutRequest::Classic);
    EXPECT_EQ(parseLayoutRequest("1150"), LayoutRequest::Xp11);
    try {
        parseLayoutRequest("1200");
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Unknown layout \"1200\": use auto, 810 or 1150");
    }
}

}  // namespace
}  // namespace kolmar::xp11
