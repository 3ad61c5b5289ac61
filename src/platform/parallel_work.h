// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work over many rows in stretches side by side, for work on each row that reads shared data
// but changes only the row's own result.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "platform/side_by_side.h"

namespace kolmar::xp11 {

// From this many rows on, the rows are worked on in stretches side by side.
inline constexpr std::size_t kRowsWorthStretches = 20000;

// Calls `work(first, end)` for up to `most` stretches of the rows side by side; the calling
// thread runs `meanwhile` when given, else the first stretch.
template <class Work>
void inStretches(std::size_t rows, const Work& work, const std::function<void()>& meanwhile = {},
                 unsigned most = 4) {
    const std::size_t stretches =
        rows >= kRowsWorthStretches ? std::max(1u, std::min(most, std::thread::hardware_concurrency())) : 1;
    std::vector<std::future<void>> others;
    for (std::size_t k = meanwhile ? 0 : 1; k < stretches; ++k)
        others.push_back(platform::startBeside([&, k] { work(rows * k / stretches, rows * (k + 1) / stretches); }));
    if (meanwhile)
        meanwhile();
    else
        work(0, rows / stretches);
    for (std::future<void>& other : others) other.get();
}

}  // namespace kolmar::xp11
