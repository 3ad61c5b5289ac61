// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of ReplacingFile that are the same on every system.
#include "platform/replacing_file.h"

#include "platform/error.h"
#include "platform/paths.h"

namespace kolmar::platform {

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::setModificationTime(const timespec& time) {
    time_ = time;
    timeGiven_ = true;
}

void ReplacingFile::failCreating(const std::string& reason) {
    discard();
    throw FileError("Cannot create file " + pathText(target_), nativeTarget_, reason, "Cannot create file");
}

void ReplacingFile::failWriting(const std::string& reason) {
    discard();
    throw FileError("Stream write error", nativeTarget_, reason);
}

}  // namespace kolmar::platform
