// SPDX-License-Identifier: GPL-3.0-or-later
// Holds a database open as Jet does on Windows while a program has it open: the database opened
// for reading and writing, shared for both but not for deletion, and its lock file nd.ldb with a
// byte-range lock on a user's place in it. Until the stop file appears (checked every 50 ms).
//
//   hold-jet-lock DATABASE LOCK_FILE STOP_FILE
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring wide(const char* text) {
    std::wstring out(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), static_cast<int>(out.size()));
    out.pop_back();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: hold-jet-lock DATABASE LOCK_FILE STOP_FILE\n");
        return 64;
    }
    HANDLE database = CreateFileW(wide(argv[1]).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE lockFile = CreateFileW(wide(argv[2]).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED userPlace{};
    userPlace.Offset = 0x10000001;
    if (database == INVALID_HANDLE_VALUE || lockFile == INVALID_HANDLE_VALUE ||
        !LockFileEx(lockFile, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &userPlace)) {
        std::fprintf(stderr, "hold-jet-lock: cannot hold %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    const std::wstring stop = wide(argv[3]);
    for (int waited = 0; GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES && waited < 1200; ++waited) Sleep(50);
    CloseHandle(lockFile);
    CloseHandle(database);
    return 0;
}
