// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows only: the handles of the files the program reads and changes in place (FileImage,
// FileLock, SafeReplace) as their classes keep them, the sharing they are opened with, and reads
// at an offset.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kolmar::platform {

// Reading, writing and deletion shared: the add-on may keep the database open for reading while
// this program reads it, and a changed file may take the place of one that is open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

inline HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
inline std::intptr_t heldHandle(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(handle);
}

// The position of a read or write at `offset`.
inline OVERLAPPED positionAt(std::uint64_t offset) {
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return overlapped;
}

// Reads `size` bytes from `offset` on into `out`; false when the file ends before them or a
// read fails.
inline bool readAtHandle(HANDLE handle, std::vector<std::uint8_t>& out, std::size_t size, std::uint64_t offset) {
    out.resize(size);
    std::size_t got = 0;
    while (got < size) {
        OVERLAPPED where = positionAt(offset + got);
        DWORD count = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size - got, 0x40000000));
        if (!ReadFile(handle, out.data() + got, wanted, &count, &where) || count == 0) return false;
        got += count;
    }
    return true;
}

}  // namespace kolmar::platform
