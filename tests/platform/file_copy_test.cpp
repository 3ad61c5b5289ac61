#include "platform/file_copy.h"

#include "platform/error.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>

namespace kolmar::platform {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

std::string randomBytes(std::size_t size) {
    std::mt19937 generator(static_cast<unsigned>(size));
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

void setModificationTime(const fs::path& path, time_t seconds, long nanoseconds) {
    timespec times[2] = {{seconds, 0}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec modificationTime(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mtim;
}

std::string copyError(const std::string& source, const std::string& target) {
    try {
        copyFileWithTime(source, target);
    } catch (const Error& error) {
        return error.what();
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

TEST(CopyFileWithTime, ReportsFailuresWithTheFileName) {
    TempDir dir;
    writeFile(dir / "earth_nav.dat", "data");
    writeFile(dir / "plain file", "x");
    const std::string source = (dir / "earth_nav.dat").string();
    const std::string missing = (dir / "missing.dat").string();
    const std::string target = (dir / "earth_nav.ori").string();
    const std::string underFile = (dir / "plain file" / "earth_nav.ori").string();

    EXPECT_EQ(copyError(missing, target), "Cannot open file " + missing);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(copyError(dir.path().string(), target), "Cannot open file " + dir.path().string());
    EXPECT_EQ(copyError(source, underFile), "Cannot create file " + underFile);
    // A copy onto the source itself would truncate it.
    EXPECT_EQ(copyError(source, source), "Cannot create file " + source);
    EXPECT_EQ(readFile(source), "data");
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
    EXPECT_EQ(message, "Cannot create file " + target);
    EXPECT_EQ(readFile(dir / "earth_nav.ori"), "old");
}

TEST(CopyFileWithTime, WriteErrorOnAFullDevice) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    writeFile(dir / "earth_nav.dat", randomBytes(10000));
    std::string message;
    {
        test::AsNobody nobody;
        message = copyError((dir / "earth_nav.dat").string(), "/dev/full");
    }
    EXPECT_EQ(message, "Stream write error");
    EXPECT_TRUE(fs::exists("/dev/full"));  // a device is never removed
}

TEST(CopyFileWithTime, ReadErrorRemovesThePartialCopy) {
    // The memory file of a process opens, but reading at its start (an unmapped address) fails.
    TempDir dir;
    const std::string target = (dir / "earth_nav.ori").string();
    writeFile(target, "old");
    EXPECT_EQ(copyError("/proc/self/mem", target), "Stream read error");
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace kolmar::platform
