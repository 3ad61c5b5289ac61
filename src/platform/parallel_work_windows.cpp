// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/parallel_work.h"

#include <windows.h>

#include <bitset>
#include <thread>

namespace kolmar::platform {

unsigned machineCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0) {
        const auto count = std::bitset<sizeof(DWORD_PTR) * 8>(process).count();
        if (count > 0) return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace kolmar::platform
