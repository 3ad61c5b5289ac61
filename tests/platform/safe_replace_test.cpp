// SPDX-License-Identifier: GPL-3.0-or-later
// The one safe replacement of a file, its options taken one by one: what stands in the target's
// place, a link there, the metadata kept. The files it serves are tested with their own texts
// (file_copy_test, xplane_file_test, file_change_test).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/safe_replace.h"
#include "platform_test_files.h"
#include "support/case_names.h"
#include "support/test_support.h"
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace kolmar::platform {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test_files::namesIn;
using test_files::nativeOf;
using test::TempDir;
using test::writeFile;

TEST(SafeReplace, TheTargetStaysUntilTheFileIsCompleteAndReplacesIt) {
    TempDir dir;
    writeFile(dir / "earth_fix.dat", "old");
    SafeReplace file;
    ASSERT_EQ(file.create(nativeOf(dir / "earth_fix.dat"), {}), "");
    ASSERT_EQ(file.write("n", 1), "");
    ASSERT_EQ(file.write("ew", 2), "");
    const std::vector<std::string> names = namesIn(dir.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind(".earth_fix.dat.tmp-", 0), 0u) << "beside the target: " << names[0];
    EXPECT_EQ(readFile(dir / "earth_fix.dat"), "old");
    ASSERT_EQ(file.close(), "");
    ASSERT_EQ(file.replace(), "");
    EXPECT_EQ(file.folderFlushFailure(), "");
    EXPECT_EQ(readFile(dir / "earth_fix.dat"), "new");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"earth_fix.dat"});
}

TEST(SafeReplace, AFileDroppedUnreplacedLeavesTheTargetAndNothingBeside) {
    TempDir dir;
    writeFile(dir / "earth_fix.dat", "old");
    {
        SafeReplace file;
        ASSERT_EQ(file.create(nativeOf(dir / "earth_fix.dat"), {}), "");
        ASSERT_EQ(file.write("new", 3), "");
        ASSERT_EQ(file.close(), "");
    }
    EXPECT_EQ(readFile(dir / "earth_fix.dat"), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"earth_fix.dat"});
}

TEST(SafeReplace, AMissingFolderIsMadeOnlyWhenAsked) {
    TempDir dir;
    SafeReplace refused;
    EXPECT_NE(refused.create(nativeOf(dir / "a" / "b"), {}), "");
    EXPECT_FALSE(fs::exists(dir / "a"));
    SafeReplace made;
    EXPECT_EQ(made.create(nativeOf(dir / "a" / "b"), {.makeFolder = true}), "");
    EXPECT_TRUE(fs::is_directory(dir / "a"));
}

#ifndef _WIN32
// What stands in the target's place, and what each check of the options says of it (empty:
// the file is made).
struct InPlace {
    const char* name;
    void (*make)(const fs::path& target);
    const char* writableFile;
    const char* writableRegularFile;
    const char* unchecked;
};

void PrintTo(const InPlace& place, std::ostream* os) { *os << place.name; }

const InPlace kInPlace[] = {
    {"Nothing", [](const fs::path&) {}, "", "", ""},
    {"RegularFile", [](const fs::path& target) { writeFile(target, "old"); }, "", "", ""},
    {"Folder", [](const fs::path& target) { fs::create_directory(target); }, "it is a folder", "it is a folder", ""},
    {"NamedPipe", [](const fs::path& target) { ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); }, "",
     "it is a named pipe (FIFO)", ""},
};

class WhatStandsInTheTargetsPlace : public testing::TestWithParam<InPlace> {};

TEST_P(WhatStandsInTheTargetsPlace, IsRefusedAsTheCheckSays) {
    using Target = ReplaceOptions::Target;
    const std::pair<Target, const char*> checks[] = {{Target::WritableFile, GetParam().writableFile},
                                                     {Target::WritableRegularFile, GetParam().writableRegularFile},
                                                     {Target::Unchecked, GetParam().unchecked}};
    for (const auto& [check, expected] : checks) {
        TempDir dir;
        GetParam().make(dir / "target");
        SafeReplace file;
        EXPECT_EQ(file.create(nativeOf(dir / "target"), {.target = check}), expected) << static_cast<int>(check);
        if (*expected) {
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target"});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SafeReplace, WhatStandsInTheTargetsPlace, testing::ValuesIn(kInPlace), test::ByCaseName());

TEST(SafeReplace, ALinkInTheTargetsPlaceIsFollowedOrReplacedAsTheOptionsSay) {
    for (const auto link : {ReplaceOptions::Link::Followed, ReplaceOptions::Link::Replaced}) {
        TempDir dir;
        writeFile(dir / "linked", "old");
        fs::create_symlink(dir / "linked", dir / "target");
        SafeReplace file;
        ASSERT_EQ(file.create(nativeOf(dir / "target"), {.link = link}), "");
        ASSERT_EQ(file.write("new", 3), "");
        ASSERT_EQ(file.close(), "");
        ASSERT_EQ(file.replace(), "");
        const bool followed = link == ReplaceOptions::Link::Followed;
        EXPECT_EQ(fs::is_symlink(dir / "target"), followed);
        EXPECT_EQ(readFile(dir / "linked"), followed ? "new" : "old");
        EXPECT_EQ(readFile(dir / "target"), "new");
    }
}

TEST(SafeReplace, TheReplacedFileKeepsItsPermissionBits) {
    TempDir dir;
    writeFile(dir / "target", "old");
    fs::permissions(dir / "target", fs::perms(0604));
    SafeReplace file;
    ASSERT_EQ(file.create(nativeOf(dir / "target"), {}), "");
    ASSERT_EQ(file.close(), "");
    ASSERT_EQ(file.replace(), "");
    EXPECT_EQ(fs::status(dir / "target").permissions(), fs::perms(0604));
}
#endif

}  // namespace
}  // namespace kolmar::platform
