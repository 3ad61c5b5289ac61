// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/unicode_text.h"

#include <cstdint>

namespace kolmar::platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isLeadSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isTrailSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The characters of UTF-16 code units, in order: a pair of surrogates gives one character, a
// surrogate without its partner gives `substitute`.
template <class Sink>
void forEachCharacter(std::u16string_view units, char32_t substitute, Sink&& sink) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        if (isLeadSurrogate(unit) && i + 1 < units.size() && isTrailSurrogate(units[i + 1])) {
            sink(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (isLeadSurrogate(unit) || isTrailSurrogate(unit)) {
            sink(substitute);
        } else {
            sink(unit);
        }
    }
}

// Writes the UTF-8 form of `c` at `out` (room for four bytes); returns the end of it.
char* putUtf8(char* out, char32_t c) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

std::size_t decodeUtf8(std::string_view text, std::size_t pos, char32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[pos + i]); };
    const std::size_t left = text.size() - pos;
    const std::uint8_t first = byte(0);
    if (first < 0x80) {
        c = first;
        return 1;
    }
    // The length of the sequence and the range of its second byte, which excludes overlong
    // forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0) low = 0xA0;
        if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0) low = 0x90;
        if (first == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || byte(1) < low || byte(1) > high) return 0;
    char32_t value = first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i > 1 && (byte(i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    c = value;
    return length;
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

void appendUtf8(std::string& out, char32_t c) {
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(putUtf8(bytes, c) - bytes));
}

std::optional<std::u16string> utf16FromUtf8(std::string_view utf8) {
    std::u16string units;
    units.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c;
        const std::size_t length = decodeUtf8(utf8, pos, c);
        if (length == 0) return std::nullopt;
        appendUtf16(units, c);
        pos += length;
    }
    return units;
}

std::string utf8FromUtf16(std::u16string_view units, char32_t substitute) {
    // Room for the longest form: three bytes a unit (a pair of surrogates gives four for two).
    std::string utf8(units.size() * 3, '\0');
    char* out = utf8.data();
    forEachCharacter(units, substitute, [&](char32_t c) { out = putUtf8(out, c); });
    utf8.resize(static_cast<std::size_t>(out - utf8.data()));
    return utf8;
}

std::optional<ByteOrder> utf16ByteOrder(std::string_view head) {
    if (head.size() < 2) return std::nullopt;
    const auto first = static_cast<unsigned char>(head[0]);
    const auto second = static_cast<unsigned char>(head[1]);
    if (first == 0xFF && second == 0xFE) return ByteOrder::LittleEndian;
    if (first == 0xFE && second == 0xFF) return ByteOrder::BigEndian;
    if (first != 0 && second == 0) return ByteOrder::LittleEndian;
    if (first == 0 && second != 0) return ByteOrder::BigEndian;
    return std::nullopt;
}

std::string utf8FromUtf16Bytes(std::string_view bytes, ByteOrder order) {
    const bool little = order == ByteOrder::LittleEndian;
    std::size_t start = 0;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == (little ? 0xFF : 0xFE) &&
        static_cast<unsigned char>(bytes[1]) == (little ? 0xFE : 0xFF))
        start = 2;
    std::u16string units;
    units.reserve((bytes.size() - start) / 2);
    for (std::size_t i = start; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char16_t>(little ? a | (b << 8) : (a << 8) | b);
    }
    std::string utf8 = utf8FromUtf16(units, kReplacement);
    if ((bytes.size() - start) % 2 != 0) appendUtf8(utf8, kReplacement);
    return utf8;
}

}  // namespace kolmar::platform
