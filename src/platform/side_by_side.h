// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work started beside the calling thread: on a thread of its own, or, when the system has no
// thread to give, on the thread that asks for its result, at that moment. Either way the
// result (or the exception) comes from the future, and the future waits for the work when it
// goes, so that nothing the work uses is gone before it ends.

#include <future>
#include <system_error>
#include <type_traits>

namespace kolmar::platform {

template <class Task>
std::future<std::invoke_result_t<Task>> startBeside(Task task) {
    try {
        return std::async(std::launch::async, task);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, task);
    }
}

}  // namespace kolmar::platform
