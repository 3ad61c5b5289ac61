// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_copy.h"

#include "platform/error.h"
#include "platform_test_files.h"
#include "support/case_names.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include "platform/wide_path.h"
#include "platform/windows_file_time.h"
#include "support/windows_test_files.h"
#endif

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

namespace kolmar::platform {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test_files::namesIn;
using test::TempDir;
using test::writeFile;

std::string randomBytes(std::size_t size) {
    std::mt19937 generator(static_cast<unsigned>(size));
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

// The last-write time of a file, set and read through the system's own functions.
#ifndef _WIN32
void setModificationTime(const fs::path& path, time_t seconds, long nanoseconds) {
    timespec times[2] = {{seconds, 0}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec modificationTime(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mtim;
}
#else
// File times of Windows, in steps of 100 nanoseconds.
void setModificationTime(const fs::path& path, time_t seconds, long nanoseconds) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const FILETIME time = fileTimeFromTimespec({seconds, nanoseconds});
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
}

timespec modificationTime(const fs::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info);
    return timespecFromFileTime(info.ftLastWriteTime);
}
#endif

// The error's message, and on a second line the file and the reason it carries.
std::string copyError(const std::string& source, const std::string& target) {
    try {
        copyFileWithTime(source, target);
    } catch (const FileError& error) {
        return std::string(error.what()) + "\n" + error.file() + ": " + error.reason();
    }
    return "no error";
}

TEST(CopyFileWithTime, CopiesTheBytes) {
    TempDir dir;
    for (std::size_t size : {0u, 1u, 8191u, 8192u, 8193u, 3u * 8192u + 100u}) {
        const std::string bytes = randomBytes(size);
        writeFile(dir / "earth_nav.dat", bytes);
        copyFileWithTime((dir / "earth_nav.dat").string(), (dir / "earth_nav.ori").string());
        EXPECT_EQ(readFile(dir / "earth_nav.ori"), bytes) << size;
    }
}

TEST(CopyFileWithTime, GivesTheSourceTimeInTwoSecondSteps) {
    TempDir dir;
    const struct {
        time_t seconds;
        long nanoseconds;
        time_t expected;
    } cases[] = {
        {1254913201, 750000000, 1254913200},
        {1254913200, 999999999, 1254913200},
        {1254913200, 0, 1254913200},
        {1254913203, 0, 1254913202},
    };
    writeFile(dir / "earth_nav.dat", "I\r\n99\r\n");
    for (const auto& c : cases) {
        setModificationTime(dir / "earth_nav.dat", c.seconds, c.nanoseconds);
        copyFileWithTime((dir / "earth_nav.dat").string(), (dir / "earth_nav.ori").string());
        timespec copied = modificationTime(dir / "earth_nav.ori");
        EXPECT_EQ(copied.tv_sec, c.expected) << c.seconds;
        EXPECT_EQ(copied.tv_nsec, 0) << c.seconds;
    }
}

TEST(CopyFileWithTime, OverwritesAnExistingCopy) {
    TempDir dir;
    writeFile(dir / "earth_nav.dat", "new");
    writeFile(dir / "earth_nav.ori", randomBytes(20000));
    copyFileWithTime((dir / "earth_nav.dat").string(), (dir / "earth_nav.ori").string());
    EXPECT_EQ(readFile(dir / "earth_nav.ori"), "new");
}

TEST(CopyFileWithTime, CreatesMissingFolders) {
    TempDir dir;
    writeFile(dir / "earth_nav.dat", "data");
    const fs::path target = dir / "a" / "b" / "c" / "earth_nav.ori";
    copyFileWithTime((dir / "earth_nav.dat").string(), target.string());
    EXPECT_EQ(readFile(target), "data");
}

// POSIX systems: their reasons, named pipes, devices, links, permissions and limits.
#ifndef _WIN32
TEST(CopyFileWithTime, ReportsFailuresWithTheFileName) {
    TempDir dir;
    writeFile(dir / "earth_nav.dat", "data");
    writeFile(dir / "plain file", "x");
    const std::string source = (dir / "earth_nav.dat").string();
    const std::string missing = (dir / "missing.dat").string();
    const std::string target = (dir / "earth_nav.ori").string();
    const std::string underFile = (dir / "plain file" / "earth_nav.ori").string();

    EXPECT_EQ(copyError(missing, target), "Cannot open file " + missing + "\n" + missing + ": No such file or directory");
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(copyError(dir.path().string(), target),
              "Cannot open file " + dir.path().string() + "\n" + dir.path().string() + ": it is a folder");
    EXPECT_EQ(copyError(source, underFile), "Cannot create file " + underFile + "\n" + underFile + ": Not a directory");
    // A copy onto the source itself would truncate it.
    EXPECT_EQ(copyError(source, source), "Cannot create file " + source + "\n" + source + ": it is the file being copied");
    EXPECT_EQ(readFile(source), "data");
}

TEST(CopyFileWithTime, SourceThatIsANamedPipeIsRefusedWithoutWaiting) {
    TempDir dir;
    const std::string source = (dir / "earth_nav.dat").string();
    ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0);
    EXPECT_EQ(copyError(source, (dir / "earth_nav.ori").string()),
              "Cannot open file " + source + "\n" + source + ": it is a named pipe (FIFO)");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"earth_nav.dat"});
}

// What stands in the copy's place, made by the test.
struct SpecialTarget {
    const char* name;
    std::function<std::string(const TempDir&)> make;  // gives the target's path
    const char* reason;
};

void PrintTo(const SpecialTarget& test, std::ostream* os) { *os << test.name; }

class SpecialFileInPlaceOfTheCopy : public ::testing::TestWithParam<SpecialTarget> {};

TEST_P(SpecialFileInPlaceOfTheCopy, EndsTheCopyNamingItAndWritesNothing) {
    TempDir dir;
    writeFile(dir / "earth_nav.dat", "new");
    const std::string target = GetParam().make(dir);
    const auto before = namesIn(dir.path());
    EXPECT_EQ(copyError((dir / "earth_nav.dat").string(), target),
              "Cannot create file " + target + "\n" + target + ": " + GetParam().reason);
    EXPECT_EQ(namesIn(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    CopyFileWithTime, SpecialFileInPlaceOfTheCopy,
    ::testing::Values(
        SpecialTarget{"NamedPipe",
                      [](const TempDir& dir) {
                          const std::string path = (dir / "earth_nav.ori").string();
                          EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
                          return path;
                      },
                      "it is a named pipe (FIFO)"},
        SpecialTarget{"Folder",
                      [](const TempDir& dir) {
                          fs::create_directory(dir / "earth_nav.ori");
                          return (dir / "earth_nav.ori").string();
                      },
                      "it is a folder"},
        SpecialTarget{"Device", [](const TempDir&) { return std::string("/dev/null"); }, "it is a device"}),
    kolmar::test::ByCaseName());

TEST(CopyFileWithTime, LinkInPlaceOfTheCopyIsReplacedNotWrittenThrough) {
    TempDir dir;
    writeFile(dir / "earth_nav.dat", "new");
    writeFile(dir / "elsewhere", "precious");
    fs::create_symlink(dir / "elsewhere", dir / "earth_nav.ori");
    copyFileWithTime((dir / "earth_nav.dat").string(), (dir / "earth_nav.ori").string());
    EXPECT_EQ(readFile(dir / "elsewhere"), "precious");
    EXPECT_FALSE(fs::is_symlink(dir / "earth_nav.ori"));
    EXPECT_EQ(readFile(dir / "earth_nav.ori"), "new");
}

TEST(CopyFileWithTime, ReadOnlyCopyCannotBeCreated) {
    TempDir dir;
    writeFile(dir / "earth_nav.dat", "new");
    writeFile(dir / "earth_nav.ori", "old");
    fs::permissions(dir / "earth_nav.ori", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string target = (dir / "earth_nav.ori").string();
    std::string message;
    {
        test::AsNobody nobody;
        message = copyError((dir / "earth_nav.dat").string(), target);
    }
    EXPECT_EQ(message, "Cannot create file " + target + "\n" + target + ": Permission denied");
    EXPECT_EQ(readFile(dir / "earth_nav.ori"), "old");
}

TEST(CopyFileWithTime, WriteErrorKeepsThePreviousCopy) {
    // A limit on the size of the files this process writes makes the write fail (EFBIG).
    TempDir dir;
    writeFile(dir / "earth_nav.dat", randomBytes(3 * 8192));
    writeFile(dir / "earth_nav.ori", "old");
    const std::string target = (dir / "earth_nav.ori").string();
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string message = copyError((dir / "earth_nav.dat").string(), target);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, "Stream write error\n" + target + ": File too large");
    EXPECT_EQ(readFile(dir / "earth_nav.ori"), "old");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"earth_nav.dat", "earth_nav.ori"}));
}

TEST(CopyFileWithTime, ReadErrorKeepsThePreviousCopy) {
    // The memory file of a process opens, but reading at its start (an unmapped address) fails.
    TempDir dir;
    const std::string target = (dir / "earth_nav.ori").string();
    writeFile(target, "old");
    EXPECT_EQ(copyError("/proc/self/mem", target), "Stream read error\n/proc/self/mem: Input/output error");
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"earth_nav.ori"});
}

#endif

#ifdef _WIN32
// Windows: the same cases in Windows' terms (its reasons, attributes, sharing).

using test::ansiOf;
using test::HeldFile;

TEST(CopyFileWithTimeOnWindows, FailuresNameTheFileAndWindowsReason) {
    TempDir dir;
    writeFile(dir / "earth_nav.dat", "data");
    const std::string source = ansiOf(dir / "earth_nav.dat");
    const std::string missing = ansiOf(dir / "missing.dat");
    const std::string target = ansiOf(dir / "earth_nav.ori");
    const std::string folder = ansiOf(dir.path());

    EXPECT_EQ(copyError(missing, target), "Cannot open file " + missing + "\n" + missing + ": " +
                                              windowsReason(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(copyError(folder, target), "Cannot open file " + folder + "\n" + folder + ": it is a folder");
    EXPECT_EQ(copyError(source, source), "Cannot create file " + source + "\n" + source + ": it is the file being copied");
    fs::create_directory(dir / "earth_nav.ori");
    EXPECT_EQ(copyError(source, target), "Cannot create file " + target + "\n" + target + ": it is a folder");
    fs::remove(dir / "earth_nav.ori");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"earth_nav.dat"});
    EXPECT_EQ(readFile(dir / "earth_nav.dat"), "data");
}

TEST(CopyFileWithTimeOnWindows, ReadOnlyCopyIsRefusedAndKept) {
    TempDir dir;
    writeFile(dir / "earth_nav.dat", "new");
    writeFile(dir / "earth_nav.ori", "old");
    ASSERT_TRUE(SetFileAttributesW((dir / "earth_nav.ori").c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string target = ansiOf(dir / "earth_nav.ori");
    EXPECT_EQ(copyError(ansiOf(dir / "earth_nav.dat"), target),
              "Cannot create file " + target + "\n" + target + ": " + windowsReason(ERROR_ACCESS_DENIED));
    EXPECT_EQ(readFile(dir / "earth_nav.ori"), "old");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"earth_nav.dat", "earth_nav.ori"}));
    SetFileAttributesW((dir / "earth_nav.ori").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(CopyFileWithTimeOnWindows, CopyAnotherProgramHoldsWithoutSharingItsDeletionStays) {
    // Windows moves no file over one that is open without FILE_SHARE_DELETE: the run ends
    // with the system's reason, the old copy whole and no temporary file left.
    TempDir dir;
    writeFile(dir / "earth_nav.dat", "new");
    writeFile(dir / "earth_nav.ori", "old");
    const std::string target = ansiOf(dir / "earth_nav.ori");
    std::string message;
    {
        HeldFile held(dir / "earth_nav.ori", FILE_SHARE_READ | FILE_SHARE_WRITE);
        message = copyError(ansiOf(dir / "earth_nav.dat"), target);
    }
    EXPECT_EQ(message.substr(0, message.find('\n')), "Stream write error");
    EXPECT_EQ(message.substr(message.find('\n') + 1, target.size() + 2), target + ": ");
    EXPECT_EQ(readFile(dir / "earth_nav.ori"), "old");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"earth_nav.dat", "earth_nav.ori"}));
}

TEST(CopyFileWithTimeOnWindows, FileAnotherProgramWritesIsReadAndItsCopyReplaced) {
    // The add-on may keep its files open, sharing them for reading and writing.
    TempDir dir;
    writeFile(dir / "earth_nav.dat", "new");
    writeFile(dir / "earth_nav.ori", "old");
    HeldFile held(dir / "earth_nav.dat", FILE_SHARE_READ | FILE_SHARE_WRITE);
    copyFileWithTime(ansiOf(dir / "earth_nav.dat"), ansiOf(dir / "earth_nav.ori"));
    EXPECT_EQ(readFile(dir / "earth_nav.ori"), "new");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"earth_nav.dat", "earth_nav.ori"}));
}

#endif

}  // namespace
}  // namespace kolmar::platform
