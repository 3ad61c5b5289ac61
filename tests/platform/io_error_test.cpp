// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/io_error.h"

#include "platform/error.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace kolmar::platform {
namespace {

TEST(IoError, WindowsCodesForErrnoValues) {
    const struct {
        int errnoValue;
        bool folderMissing;
        int code;
    } cases[] = {
        {ENOENT, false, 2},   {ENOENT, true, 3},   {ENOTDIR, false, 3},     {EMFILE, false, 4},
        {ENFILE, false, 4},   {EACCES, false, 5},  {EPERM, false, 5},       {EROFS, false, 5},
        {EISDIR, false, 5},   {ENOSPC, false, 112}, {EEXIST, false, 80},
        {EBUSY, false, 32},   {ETXTBSY, false, 32}, {ENAMETOOLONG, false, 206}, {EINVAL, false, 87},
        {EIO, false, 1117},   {EFBIG, false, 31},  {EACCES, true, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowsErrorCode(c.errnoValue, c.folderMissing), c.code) << c.errnoValue << " " << c.folderMissing;
#ifdef EDQUOT
    EXPECT_EQ(windowsErrorCode(EDQUOT, false), 112);  // a full disk quota, on POSIX systems
#endif
}

TEST(IoError, TextsOfTheCodes) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {2, "File not found"},      {3, "Invalid filename"}, {4, "Too many open files"},
        {5, "File access denied"},  {112, "I/O error 112"},  {32, "I/O error 32"},
        {1117, "I/O error 1117"},   {31, "I/O error 31"},
    };
    for (const auto& c : cases) EXPECT_EQ(ioErrorText(c.code), c.text) << c.code;
}

std::string messageOf(int errnoValue, const std::string& path) {
    try {
        throwIoError(errnoValue, path);
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

TEST(IoError, ThrowTellsMissingFileFromMissingFolder) {
    test::TempDir dir;
    EXPECT_EQ(messageOf(ENOENT, (dir / "earth_nav.dat").string()), "File not found");
    EXPECT_EQ(messageOf(ENOENT, (dir / "missing" / "earth_nav.dat").string()), "Invalid filename");
    EXPECT_EQ(messageOf(ENOENT, "earth_nav.dat"), "File not found");
    EXPECT_EQ(messageOf(EACCES, (dir / "missing" / "earth_nav.dat").string()), "File access denied");
    EXPECT_EQ(messageOf(ENOSPC, (dir / "earth_nav.dat").string()), "I/O error 112");
}

}  // namespace
}  // namespace kolmar::platform
