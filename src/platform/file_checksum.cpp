// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_checksum.h"

#include <cerrno>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/regular_file.h"

namespace kolmar::platform {

std::string sha256OfFile(const std::string& file) {
    const std::string path = nativePath(file);
    RegularFileReader in(path);
    if (in.fd() < 0) throw FileError("Cannot open file " + pathText(file), path, in.reason(), "Cannot open file");
    Sha256 sum;
    char block[1 << 16];
    for (;;) {
        const ssize_t count = in.read(block, sizeof block);
        if (count < 0) throw FileError("Stream read error", path, systemReason(errno));
        if (count == 0) break;
        sum.update(block, static_cast<std::size_t>(count));
    }
    return sum.hex();
}

}  // namespace kolmar::platform
