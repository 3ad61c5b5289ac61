// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows only: file times (100-nanosecond steps since 1601) as the time values of the C
// library (seconds and nanoseconds since 1970), both ways.

#include <windows.h>

#include <cstdint>
#include <ctime>

namespace kolmar::platform {

// 100-nanosecond steps from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kFileTimeOf1970 = 116444736000000000;

inline timespec timespecFromFileTime(const FILETIME& time) {
    const std::int64_t steps =
        static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime) - kFileTimeOf1970;
    std::int64_t seconds = steps / 10000000;
    std::int64_t rest = steps % 10000000;
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    return {static_cast<time_t>(seconds), static_cast<long>(rest * 100)};
}

inline FILETIME fileTimeFromTimespec(const timespec& time) {
    const auto steps = static_cast<std::uint64_t>(static_cast<std::int64_t>(time.tv_sec) * 10000000 +
                                                  time.tv_nsec / 100 + kFileTimeOf1970);
    return {static_cast<DWORD>(steps & 0xFFFFFFFF), static_cast<DWORD>(steps >> 32)};
}

}  // namespace kolmar::platform
