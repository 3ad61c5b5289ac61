// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sort key held as bytes elsewhere (a buffer of many keys), ordered as memcmp orders bytes,
// a key that is the beginning of another first. Its first eight bytes are kept as a number,
// so that most comparisons of many keys decide on it without reading the key.

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kolmar::platform {

struct ByteKey {
    std::uint64_t head = 0;  // the first 8 bytes, big-endian, zeros after the key's end
    const char* data = nullptr;
    std::uint32_t length = 0;

    static ByteKey of(std::string_view key) {
        assert(key.size() <= 0xFFFFFFFFu);
        ByteKey out{0, key.data(), static_cast<std::uint32_t>(key.size())};
        for (std::size_t i = 0; i < 8; ++i)
            out.head = (out.head << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
        return out;
    }

    // <0, 0, >0 like memcmp, for the whole keys.
    friend int compare(const ByteKey& a, const ByteKey& b) {
        if (a.head != b.head) return a.head < b.head ? -1 : 1;
        const int c = std::memcmp(a.data, b.data, std::min(a.length, b.length));
        if (c != 0) return c;
        return a.length < b.length ? -1 : a.length > b.length ? 1 : 0;
    }
};

// The parts of byte keys that order numbers: bits whose order as unsigned big-endian bytes is
// the order of the values. The working tables' sort, the engine's ORDER BY and the index keys
// of written files build their keys from them.

// A signed integer of `bytes` bytes (1 to 8) with its sign bit flipped: negative values first.
constexpr std::uint64_t orderedIntegerBits(std::int64_t value, int bytes) {
    assert(bytes >= 1 && bytes <= 8);
    const std::uint64_t mask = bytes == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
    return (static_cast<std::uint64_t>(value) ^ (std::uint64_t{1} << (8 * bytes - 1))) & mask;
}

// A double: a negative one with every bit flipped, any other with its sign bit set, so that
// -0 comes just before 0 and NaNs lie beyond the infinities.
constexpr std::uint64_t orderedDoubleBits(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits >> 63) != 0 ? ~bits : bits ^ (std::uint64_t{1} << 63);
}

// Appends the low `bytes` bytes of `value`, the most significant first, to a string or a
// vector of bytes.
template <class Buffer>
void appendBigEndian(Buffer& out, std::uint64_t value, int bytes) {
    assert(bytes >= 1 && bytes <= 8);
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<typename Buffer::value_type>((value >> (8 * i)) & 0xFF));
}

}  // namespace kolmar::platform
