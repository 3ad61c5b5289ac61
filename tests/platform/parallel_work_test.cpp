// SPDX-License-Identifier: GPL-3.0-or-later
// Work side by side is spread over the cores the process may run on, not over every core of
// the machine: narrowed to one core, it counts one and works in one stretch.

#include "platform/parallel_work.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

namespace kolmar::platform {
namespace {

// Narrows the calling thread (on Windows: the process) to its first allowed core for its
// lifetime; allowed() says whether the system let it.
class OneCoreOnly {
public:
    OneCoreOnly() {
#ifdef _WIN32
        DWORD_PTR system = 0;
        if (GetProcessAffinityMask(GetCurrentProcess(), &before_, &system) == 0 || before_ == 0) return;
        const DWORD_PTR first = before_ & (~before_ + 1);
        allowed_ = SetProcessAffinityMask(GetCurrentProcess(), first) != 0;
#else
        if (sched_getaffinity(0, sizeof before_, &before_) != 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &one);
                break;
            }
        allowed_ = sched_setaffinity(0, sizeof one, &one) == 0;
#endif
    }
    ~OneCoreOnly() {
        if (!allowed_) return;
#ifdef _WIN32
        SetProcessAffinityMask(GetCurrentProcess(), before_);
#else
        sched_setaffinity(0, sizeof before_, &before_);
#endif
    }
    OneCoreOnly(const OneCoreOnly&) = delete;
    OneCoreOnly& operator=(const OneCoreOnly&) = delete;

    bool allowed() const { return allowed_; }

private:
#ifdef _WIN32
    DWORD_PTR before_ = 0;
#else
    cpu_set_t before_{};
#endif
    bool allowed_ = false;
};

TEST(MachineCores, AreAtLeastOne) { EXPECT_GE(machineCores(), 1u); }

TEST(MachineCores, AreTheCoresTheProcessMayRunOn) {
    const OneCoreOnly narrowed;
    if (!narrowed.allowed()) GTEST_SKIP() << "the system does not let the test narrow its cores";
    EXPECT_EQ(machineCores(), 1u);
    EXPECT_EQ(stretchesFor(kRowsWorthStretches * 10), 1u);
}

}  // namespace
}  // namespace kolmar::platform
