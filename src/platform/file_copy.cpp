// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_copy.h"

#include <cerrno>
#include <ctime>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/regular_file.h"
#include "platform/replacing_file.h"

namespace kolmar::platform {

namespace {

constexpr std::size_t kBlockSize = 8192;

// The last-write time as the file's time stamp keeps it: local time in steps of two seconds.
timespec inTwoSecondSteps(const timespec& time) {
    timespec result{time.tv_sec, 0};
    std::tm local{};
#ifdef _WIN32
    const bool known = ::localtime_s(&local, &time.tv_sec) == 0;
#else
    const bool known = ::localtime_r(&time.tv_sec, &local) != nullptr;
#endif
    if (known) result.tv_sec -= local.tm_sec % 2;
    else result.tv_sec -= ((time.tv_sec % 2) + 2) % 2;
    return result;
}

}  // namespace

void copyFileWithTime(const std::string& sourcePath, const std::string& targetPath) {
    const std::string source = nativePath(sourcePath);
    RegularFileReader in(source);
    if (in.fd() < 0) throw FileError("Cannot open file " + pathText(sourcePath), source, in.reason(), "Cannot open file");

    // The source itself (or another name of it) is no place for its copy.
    const std::string target = nativePath(targetPath);
    if (fileIdentity(target) == in.identity())
        throw FileError("Cannot create file " + pathText(targetPath), target, "it is the file being copied", "Cannot create file");

    ReplacingFile out(targetPath);
    char block[kBlockSize];
    for (;;) {
        const ssize_t count = in.read(block, sizeof block);
        if (count < 0) throw FileError("Stream read error", source, systemReason(errno));
        if (count == 0) break;
        out.write(block, static_cast<std::size_t>(count));
    }
    out.setModificationTime(inTwoSecondSteps(in.modificationTime()));
    out.commit();
}

}  // namespace kolmar::platform
