// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of SafeReplace that are the same on every system.
#include "platform/safe_replace.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include "platform/file_change.h"

namespace kolmar::platform {

namespace {

#ifdef _WIN32
constexpr int kAlreadyMade = ERROR_ALREADY_EXISTS;
#else
constexpr int kAlreadyMade = EEXIST;
#endif

}  // namespace

SafeReplace::~SafeReplace() { discard(); }

void SafeReplace::setModificationTime(const timespec& time) {
    time_ = time;
    timeGiven_ = true;
}

std::string SafeReplace::fail(int error, const std::string& reason) {
    error_ = error;
    return reason;
}

std::string SafeReplace::create(const std::string& nativeTarget, const ReplaceOptions& options) {
    if (handle_ >= 0 || !temporary_.empty()) return fail(kAlreadyMade);
    target_ = nativeTarget;
    oldFileOpen_ = options.oldFileOpen;
    if (std::string reason = checkTarget(options); !reason.empty()) return reason;
    if (std::string reason = createTemporary(options); !reason.empty()) return reason;
    return keepMetadata(options);
}

std::string SafeReplace::write(const char* data, std::size_t size) {
    std::string reason = writeAt(reinterpret_cast<const std::uint8_t*>(data), size, end_);
    if (reason.empty()) end_ += size;
    return reason;
}

std::string folderOfPath(const std::string& nativePath) {
    const std::size_t slash = nativePath.find_last_of(kPathSeparators);
    if (slash == std::string::npos) return ".";
    return slash == 0 ? nativePath.substr(0, 1) : nativePath.substr(0, slash);
}

}  // namespace kolmar::platform
