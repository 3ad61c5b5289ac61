// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work over many rows in stretches side by side, for work on each row that reads shared data
// but changes only the row's own result.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <future>
#include <vector>

#include "platform/side_by_side.h"

namespace kolmar::platform {

// The cores this process may run on (its affinity, which `taskset` or a job limit narrows),
// at least one: what work side by side can be spread over.
unsigned machineCores();

// From this many rows on, the rows are worked on in stretches side by side.
inline constexpr std::size_t kRowsWorthStretches = 20000;

// How many stretches `rows` rows are worked on in: one below kRowsWorthStretches, else one a
// core of the machine, up to `most`.
inline std::size_t stretchesFor(std::size_t rows, unsigned most = 4) {
    return rows >= kRowsWorthStretches ? std::max(1u, std::min(most, machineCores())) : 1;
}

// Calls `work(k)` for every stretch k below `stretches` side by side; the calling thread runs
// `meanwhile` when given, else stretch 0.
template <class Work>
void eachStretch(std::size_t stretches, const Work& work, const std::function<void()>& meanwhile = {}) {
    std::vector<std::future<void>> others;
    others.reserve(stretches);
    for (std::size_t k = meanwhile ? 0 : 1; k < stretches; ++k) others.push_back(startBeside([&work, k] { work(k); }));
    if (meanwhile)
        meanwhile();
    else if (stretches > 0)
        work(std::size_t{0});
    for (std::future<void>& other : others) other.get();
}

// Calls `work(first, end)` for up to `most` stretches of the rows side by side; the calling
// thread runs `meanwhile` when given, else the first stretch.
template <class Work>
void inStretches(std::size_t rows, const Work& work, const std::function<void()>& meanwhile = {},
                 unsigned most = 4) {
    const std::size_t stretches = stretchesFor(rows, most);
    eachStretch(
        stretches, [&](std::size_t k) { work(rows * k / stretches, rows * (k + 1) / stretches); }, meanwhile);
}

}  // namespace kolmar::platform
