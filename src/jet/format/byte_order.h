// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Loads and stores of the little-endian numbers of Jet pages, and appends to a byte vector.
// The callers see to it that the bytes lie inside their buffer.

#include <cstdint>
#include <span>
#include <vector>

namespace kolmar::jet::format {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t get16(const std::uint8_t* at) { return static_cast<std::uint32_t>(at[0] | (at[1] << 8)); }
inline std::uint32_t get32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}
inline std::uint64_t get64(const std::uint8_t* at) {
    return static_cast<std::uint64_t>(get32(at)) | (static_cast<std::uint64_t>(get32(at + 4)) << 32);
}

inline void put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
inline void put64(std::uint8_t* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void append8(Bytes& out, std::uint32_t value) { out.push_back(static_cast<std::uint8_t>(value)); }
inline void append16(Bytes& out, std::uint32_t value) {
    append8(out, value);
    append8(out, value >> 8);
}
inline void append32(Bytes& out, std::uint32_t value) {
    append16(out, value);
    append16(out, value >> 16);
}
inline void appendBytes(Bytes& out, std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace kolmar::jet::format
