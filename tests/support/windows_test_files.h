// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows only: helpers of the tests of the Windows build.

#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/code_page.h"

namespace kolmar::test {

// The program's ANSI text of a path (its folder strings are such texts).
inline std::string ansiOf(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return platform::utf8ToAnsi(std::string(utf8.begin(), utf8.end()));
}

// A file held open by "another program" while the object lives: a handle with the given
// sharing (FILE_SHARE_READ, ...; 0 for none).
class HeldFile {
public:
    HeldFile(const std::filesystem::path& path, DWORD share)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr)) {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path;
    }
    ~HeldFile() { CloseHandle(handle_); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

private:
    HANDLE handle_;
};

}  // namespace kolmar::test

#endif
