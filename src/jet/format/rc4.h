// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RC4, with which Jet masks part of its header page (with a fixed key) and encrypts the pages
// of an encrypted file (with the database key and the page number).

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "jet/format/byte_order.h"

namespace kolmar::jet::format {

// RC4 over `data`, keyed with the four little-endian bytes of `key`.
inline void rc4(std::uint8_t* data, std::size_t length, std::uint32_t key) {
    std::uint8_t keyBytes[4];
    put32(keyBytes, key);
    std::array<std::uint8_t, 256> state;
    for (int i = 0; i < 256; ++i) state[i] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<std::uint8_t>(j + state[i] + keyBytes[i % 4]);
        std::swap(state[i], state[j]);
    }
    std::uint8_t x = 0, y = 0;
    for (std::size_t k = 0; k < length; ++k) {
        x = static_cast<std::uint8_t>(x + 1);
        y = static_cast<std::uint8_t>(y + state[x]);
        std::swap(state[x], state[y]);
        data[k] ^= state[static_cast<std::uint8_t>(state[x] + state[y])];
    }
}

// The key of the masked header area, and where it lies.
inline constexpr std::uint32_t kHeaderKey = 0x6B39DAC7;
inline constexpr std::size_t kMaskedHeaderStart = 0x18;
inline constexpr std::size_t kMaskedHeaderLengthJet3 = 126;
inline constexpr std::size_t kMaskedHeaderLengthJet4 = 128;

}  // namespace kolmar::jet::format
