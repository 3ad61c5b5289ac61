#pragma once
// A sort key held as bytes elsewhere (a buffer of many keys), ordered as memcmp orders bytes,
// a key that is the beginning of another first. Its first eight bytes are kept as a number,
// so that most comparisons of many keys decide on it without reading the key.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kolmar::platform {

struct ByteKey {
    std::uint64_t head = 0;  // the first 8 bytes, big-endian, zeros after the key's end
    const char* data = nullptr;
    std::uint32_t length = 0;

    static ByteKey of(std::string_view key) {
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

}  // namespace kolmar::platform
