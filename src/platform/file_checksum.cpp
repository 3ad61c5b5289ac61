// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_checksum.h"

#include <glib.h>

#include <cerrno>
#include <memory>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/regular_file.h"

namespace kolmar::platform {

std::string sha256OfFile(const std::string& ansiPath) {
    const std::string path = nativePath(ansiPath);
    RegularFileReader in(path);
    if (in.fd() < 0) throw FileError("Cannot open file " + ansiPath, path, in.reason(), "Cannot open file");
    const std::unique_ptr<GChecksum, decltype(&g_checksum_free)> checksum(g_checksum_new(G_CHECKSUM_SHA256),
                                                                           &g_checksum_free);
    char block[1 << 16];
    for (;;) {
        const ssize_t count = in.read(block, sizeof block);
        if (count < 0) throw FileError("Stream read error", path, systemReason(errno));
        if (count == 0) break;
        g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(block), count);
    }
    return g_checksum_get_string(checksum.get());
}

}  // namespace kolmar::platform
