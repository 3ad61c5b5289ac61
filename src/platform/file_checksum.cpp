// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_checksum.h"

#include <glib.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/regular_file.h"

namespace kolmar::platform {

Sha256::Sha256() : checksum_(g_checksum_new(G_CHECKSUM_SHA256)) {}

Sha256::~Sha256() { g_checksum_free(checksum_); }

void Sha256::update(const void* bytes, std::size_t count) {
    g_checksum_update(checksum_, static_cast<const guchar*>(bytes), static_cast<gssize>(count));
}

std::string Sha256::hex() const {
    // GLib closes a checksum once its string is asked for; a copy keeps this one open.
    GChecksum* copy = g_checksum_copy(checksum_);
    std::string text = g_checksum_get_string(copy);
    g_checksum_free(copy);
    return text;
}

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
