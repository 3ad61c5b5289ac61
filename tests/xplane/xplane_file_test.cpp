// SPDX-License-Identifier: GPL-3.0-or-later
// Writing an X-Plane file: CR LF lines, the terminator, and replacing the previous file only
// when the new one is complete.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "xplane/xplane_file.h"
#include "platform/file_checksum.h"
#include "xplane/xplane_text.h"
#include "platform/error.h"
#include "support/test_support.h"

namespace kolmar::xplane {
namespace {

namespace fs = std::filesystem;
using kolmar::test::AsNobody;
using kolmar::test::readFile;
using kolmar::test::TempDir;
using kolmar::test::writeFile;

constexpr uid_t kNobody = 65534;

std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The message of the error `action` raises; empty when it raises none.
template <typename Action>
std::string errorOf(Action action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class XPlaneFileTest : public testing::Test {
protected:
    TempDir dir;
    const std::string previous = "I\r\n\r\nprevious file\r\n99\r\n";
};

TEST_F(XPlaneFileTest, WritesCrLfLinesAndTheTerminator) {
    const fs::path target = dir / "earth_fix.dat";
    {
        XPlaneFile file(target.string());
        WriteFileHeader(file, 600, "0913");
        file.writeLine(" 50.100000 014.260000 ABC");
        file.writeLine("");
        EXPECT_EQ(file.linesWritten(), 5u);
        EXPECT_FALSE(fs::exists(target)) << "the target appears only when the file is complete";
        file.finish();
        EXPECT_EQ(file.linesWritten(), 6u);
        EXPECT_EQ(file.path(), target.string());
    }
    EXPECT_EQ(readFile(target), "I\r\n600 Version - 2009.13\r\n\r\n 50.100000 014.260000 ABC\r\n\r\n99\r\n");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"earth_fix.dat"});
}

// A control character would end or break the line for X-Plane's readers: each is written as a
// blank, a tab as it is; the content sum is of the bytes written.
TEST_F(XPlaneFileTest, ControlCharactersAreWrittenAsBlanks) {
    const fs::path target = dir / "earth_nav.dat";
    XPlaneFile file(target.string());
    file.sumContent();
    file.writeLine("8 50.0 14.0 0 0 0 0.0 ---- LKPR 24 M\rM\n\x01\x7F\tX");
    file.finish();
    EXPECT_EQ(readFile(target), "8 50.0 14.0 0 0 0 0.0 ---- LKPR 24 M M   \tX\r\n99\r\n");
    EXPECT_EQ(file.contentSum(), platform::sha256OfFile(target.string()));
}

TEST_F(XPlaneFileTest, EmptySourceGivesFourLines) {
    const fs::path target = dir / "earth_awy.dat";
    XPlaneFile file(target.string());
    WriteFileHeader(file, 640, "");
    file.finish();
    EXPECT_EQ(readFile(target), "I\r\n640 Version - 20.\r\n\r\n99\r\n");
    EXPECT_EQ(file.linesWritten(), 4u);
}

TEST_F(XPlaneFileTest, ReplacesAnExistingFileKeepingItsMode) {
    const fs::path target = dir / "earth_nav.dat";
    writeFile(target, previous + std::string(100000, 'x'));
    fs::permissions(target, fs::perms(0640));
    XPlaneFile file(target.string());
    file.writeLine("new");
    file.finish();
    EXPECT_EQ(readFile(target), "new\r\n99\r\n");
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"earth_nav.dat"});
}

TEST_F(XPlaneFileTest, NewFileModeFollowsTheUmask) {
    const mode_t saved = ::umask(027);
    {
        XPlaneFile file((dir / "earth_fix.dat").string());
        file.finish();
    }
    ::umask(saved);
    EXPECT_EQ(modeOf(dir / "earth_fix.dat"), 0640u);
}

TEST_F(XPlaneFileTest, ALinkStaysAndItsTargetIsReplaced) {
    fs::create_directory(dir / "real");
    writeFile(dir / "real" / "earth_nav.dat", previous);
    fs::create_symlink(dir / "real" / "earth_nav.dat", dir / "earth_nav.dat");
    XPlaneFile file((dir / "earth_nav.dat").string());
    file.writeLine("new");
    file.finish();
    EXPECT_TRUE(fs::is_symlink(dir / "earth_nav.dat"));
    EXPECT_EQ(readFile(dir / "real" / "earth_nav.dat"), "new\r\n99\r\n");
}

TEST_F(XPlaneFileTest, NotFinishedLeavesThePreviousFile) {
    const fs::path target = dir / "earth_nav.dat";
    writeFile(target, previous);
    {
        XPlaneFile file(target.string());
        WriteFileHeader(file, 810, "0913");
        file.writeLine(std::string(200000, 'y'));  // more than the buffer holds
    }
    EXPECT_EQ(readFile(target), previous);
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"earth_nav.dat"});
}

TEST_F(XPlaneFileTest, WritingAfterFinishFails) {
    XPlaneFile file((dir / "earth_fix.dat").string());
    file.finish();
    EXPECT_EQ(errorOf([&] { file.writeLine("late"); }), "I/O error 103");
    EXPECT_EQ(readFile(dir / "earth_fix.dat"), "99\r\n");
}

TEST_F(XPlaneFileTest, MissingFolderIsAnInvalidFilename) {
    const fs::path target = dir / "missing" / "earth_fix.dat";
    EXPECT_EQ(errorOf([&] { XPlaneFile file(target.string()); }), "Invalid filename");
    EXPECT_TRUE(entries(dir.path()).empty());
}

TEST_F(XPlaneFileTest, AFolderOfTheTargetsNameIsNotReplaced) {
    fs::create_directory(dir / "earth_fix.dat");
    EXPECT_EQ(errorOf([&] { XPlaneFile file((dir / "earth_fix.dat").string()); }), "File access denied");
    EXPECT_TRUE(fs::is_directory(dir / "earth_fix.dat"));
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"earth_fix.dat"});
}

// A write that fails half-way (here: the process's file size limit, standing in for a full
// disk) removes the unfinished file and leaves the previous one.
TEST_F(XPlaneFileTest, FailedWriteLeavesThePreviousFile) {
    const fs::path target = dir / "earth_nav.dat";
    writeFile(target, previous);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    std::size_t lines = 0;
    {
        error = errorOf([&] {
            XPlaneFile file(target.string());
            WriteFileHeader(file, 810, "0913");
            for (int i = 0; i < 10000; ++i) file.writeLine(std::string(60, 'z'));
            lines = file.linesWritten();
            file.finish();
        });
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
    EXPECT_EQ(error.rfind("I/O error ", 0), 0u) << error;
    EXPECT_EQ(lines, 0u) << "the error came from a line, not from finish";
    EXPECT_EQ(readFile(target), previous);
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"earth_nav.dat"});
}

// Read-only files and folders are writable for root; these run the writer as "nobody".
TEST_F(XPlaneFileTest, ReadOnlyTargetIsAccessDeniedAndStays) {
    const fs::path target = dir / "earth_nav.dat";
    writeFile(target, previous);
    fs::permissions(target, fs::perms(0444));  // the folder itself is writable for everyone
    std::string error;
    {
        AsNobody nobody;
        error = errorOf([&] { XPlaneFile file(target.string()); });
    }
    EXPECT_EQ(error, "File access denied");
    EXPECT_EQ(readFile(target), previous);
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"earth_nav.dat"});
}

TEST_F(XPlaneFileTest, ReadOnlyFolderIsAccessDeniedAndTheTargetStays) {
    const fs::path folder = dir / "default data";
    fs::create_directory(folder);
    const fs::path target = folder / "earth_nav.dat";
    writeFile(target, previous);
    // The file itself is writable for nobody; its folder is not.
    if (kolmar::test::runningAsRoot()) {
        ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
    }
    fs::permissions(target, fs::perms(0644));
    fs::permissions(folder, fs::perms(0555));
    std::string error;
    {
        AsNobody nobody;
        error = errorOf([&] { XPlaneFile file(target.string()); });
    }
    fs::permissions(folder, fs::perms(0755));
    EXPECT_EQ(error, "File access denied");
    EXPECT_EQ(readFile(target), previous);
    EXPECT_EQ(entries(folder), std::set<std::string>{"earth_nav.dat"});
}

}  // namespace
}  // namespace kolmar::xplane
