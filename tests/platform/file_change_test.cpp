// SPDX-License-Identifier: GPL-3.0-or-later
// What the change of a database file asks of the system, on both systems: the old file read
// whole, the new file written beside it, put on the disk and moved over the old one while the
// old one's bytes stay readable, the advisory lock of a run, and (on Windows) the byte-range
// locks by which Jet shows that it holds its lock file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_change.h"
#include "platform/safe_replace.h"
#include "platform_test_files.h"
#include "support/test_support.h"
#ifdef _WIN32
#include <windows.h>

#include "platform/wide_path.h"
#include "support/windows_test_files.h"
#endif

namespace kolmar::platform {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test_files::nativeOf;
using test::TempDir;
using test::writeFile;

std::string textOf(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

TEST(FileChange, TheNewFileTakesTheOldOnesPlaceWhileItsBytesStayReadable) {
    TempDir dir;
    const fs::path database = dir / "nd.mdb";
    writeFile(database, "old contents");
    FileImage old;
    ASSERT_EQ(old.open(nativeOf(database)), "");
    EXPECT_EQ(textOf(old.bytes()), "old contents");
    EXPECT_EQ(old.status().size, 12u);

    SafeReplace changed;
    const ReplaceOptions options{.target = ReplaceOptions::Target::Unchecked,
                                 .metadata = ReplaceOptions::Metadata::All,
                                 .original = &old,
                                 .temporaryPath = nativeOf(dir / ".nd.mdb.1.new"),
                                 .oldFileOpen = true};
    ASSERT_EQ(changed.create(nativeOf(database), options), "");
    EXPECT_NE(changed.create(nativeOf(database), options), "") << "a file is made once";
    EXPECT_NE(SafeReplace().create(nativeOf(database), options), "") << "an existing file is never made anew";
    ASSERT_EQ(changed.copyOf(old), "");
    const std::string page = "NEW";
    ASSERT_EQ(changed.writeAt(reinterpret_cast<const std::uint8_t*>(page.data()), page.size(), 0), "");
    ASSERT_EQ(changed.flush(), "");
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(changed.readAt(back, 12, 0));
    EXPECT_EQ(textOf(back), "NEW contents");

    FileLock lock;
    ASSERT_EQ(changed.lockAndClose(lock), "");
    if constexpr (!kOpenFilesCanBeReplaced) old.close();
    ASSERT_EQ(changed.replace(), "");
    EXPECT_EQ(readFile(database), "NEW contents");
    EXPECT_FALSE(fs::exists(dir / ".nd.mdb.1.new"));
    EXPECT_EQ(textOf(old.bytes()), "old contents");
    EXPECT_TRUE(fileHolds(nativeOf(database), std::span<const std::uint8_t>(back)));
    EXPECT_EQ(fileStatus(nativeOf(database))->size, 12u);
    EXPECT_EQ(fileStatus(nativeOf(dir / "none")), std::nullopt);
}

TEST(FileChange, ANewFileDroppedBeforeTheSwapIsRemoved) {
    TempDir dir;
    {
        SafeReplace abandoned;
        ASSERT_EQ(abandoned.create(nativeOf(dir / "x"), {.temporaryPath = nativeOf(dir / "x.new")}), "");
        EXPECT_TRUE(fs::exists(dir / "x.new"));
    }
    EXPECT_FALSE(fs::exists(dir / "x.new"));
}

TEST(FileChange, TheAdvisoryLockKeepsASecondRunOutUntilItGoes) {
    TempDir dir;
    writeFile(dir / "nd.mdb", std::string(4096, 'x'));
    FileLock first, second;
    ASSERT_EQ(first.open(nativeOf(dir / "nd.mdb")), "");
    ASSERT_EQ(second.open(nativeOf(dir / "nd.mdb")), "");
    EXPECT_EQ(first.lock(), "");
    EXPECT_EQ(second.lock(), "busy");
    // The lock does not hinder reading.
    std::vector<std::uint8_t> start;
    EXPECT_TRUE(second.readStart(start, 4096));
    const std::optional<FileLock::Ownership> owner = first.ownership();
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->links, 1u);
    EXPECT_FALSE(owner->otherOwner);
    first.close();
    EXPECT_EQ(second.lock(), "");
    EXPECT_NE(FileLock().open(nativeOf(dir / "none")), "");
}

TEST(FileChange, AMissingFileIsToldFromAWritableOne) {
    TempDir dir;
    writeFile(dir / "nd.mdb", "x");
    EXPECT_EQ(writeAccess(nativeOf(dir / "nd.mdb"), false), WriteAccess::Writable);
    EXPECT_EQ(writeAccess(nativeOf(dir.path()), true), WriteAccess::Writable);
    EXPECT_EQ(writeAccess(nativeOf(dir / "none.mdb"), false), WriteAccess::Missing);
    EXPECT_TRUE(processRuns(currentProcessId()));
}

#ifdef _WIN32
// Jet holds byte-range locks in its lock file while the database is open; a leftover lock file
// of a closed database holds none.
TEST(WindowsFileChange, AJetLockFileIsHeldWhileAProgramLocksItsBytes) {
    TempDir dir;
    writeFile(dir / "nd.ldb", std::string(64, '\0'));
    const std::string ldb = nativeOf(dir / "nd.ldb");
    EXPECT_FALSE(lockedByAnotherProgram(ldb));
    HANDLE jet = CreateFileW(widePath(ldb).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(jet, INVALID_HANDLE_VALUE);
    OVERLAPPED userSlot{};
    userSlot.Offset = 0x10000001;
    ASSERT_TRUE(LockFileEx(jet, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &userSlot));
    EXPECT_TRUE(lockedByAnotherProgram(ldb));
    UnlockFileEx(jet, 0, 1, 0, &userSlot);
    EXPECT_FALSE(lockedByAnotherProgram(ldb));
    CloseHandle(jet);
}

TEST(WindowsFileChange, AReadOnlyFileIsNotWritable) {
    TempDir dir;
    writeFile(dir / "nd.mdb", "x");
    const std::string database = nativeOf(dir / "nd.mdb");
    ASSERT_TRUE(SetFileAttributesW(widePath(database).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(writeAccess(database, false), WriteAccess::ReadOnly);
    SetFileAttributesW(widePath(database).c_str(), FILE_ATTRIBUTE_NORMAL);
}
#endif

}  // namespace
}  // namespace kolmar::platform
