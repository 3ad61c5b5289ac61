// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SHA-256 sum of a file's content, by GLib's checksum functions.

#include <cstddef>
#include <memory>
#include <string>

typedef struct _GChecksum GChecksum;

namespace kolmar::platform {

// A SHA-256 sum built from the bytes given to it, in order.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* bytes, std::size_t count);
    // The sum of everything given so far, as 64 lower-case hexadecimal digits.
    std::string hex() const;

private:
    GChecksum* checksum_;
};

// The sum of the file at `path`, as 64 lower-case hexadecimal digits. Failures raise
// kolmar::FileError "Cannot open file %s" or "Stream read error".
std::string sha256OfFile(const std::string& path);

}  // namespace kolmar::platform
