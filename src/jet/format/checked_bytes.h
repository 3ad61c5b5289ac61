// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Little-endian loads from a page buffer that never leave it: a load beyond its end throws
// std::out_of_range, which the reader reports as damage of the page it was reading.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "jet/format/byte_order.h"

namespace kolmar::jet::format {

using PageBuffer = std::vector<std::uint8_t>;

inline std::uint8_t u8(const PageBuffer& buffer, std::size_t at) {
    if (at >= buffer.size()) throw std::out_of_range("page offset");
    return buffer[at];
}
inline std::uint16_t u16(const PageBuffer& buffer, std::size_t at) {
    if (at + 2 > buffer.size()) throw std::out_of_range("page offset");
    return static_cast<std::uint16_t>(format::get16(buffer.data() + at));
}
inline std::uint32_t u32(const PageBuffer& buffer, std::size_t at) {
    if (at + 4 > buffer.size()) throw std::out_of_range("page offset");
    return format::get32(buffer.data() + at);
}

}  // namespace kolmar::jet::format
