// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the file change's helpers that are the same on every system.
#include "platform/file_change.h"

#include <utility>

namespace kolmar::platform {

FileLock::~FileLock() { close(); }

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

bool FileLock::isOpen() const { return handle_ >= 0; }

}  // namespace kolmar::platform
