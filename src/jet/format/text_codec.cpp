// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/text_codec.h"

#include <iterator>
#include <string_view>

#include "platform/code_page.h"
#include "platform/unicode_text.h"

namespace kolmar::jet::format {

bool isCompressedText(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == kCompressedTextMark[0] && bytes[1] == kCompressedTextMark[1];
}

std::string decodeText(const PageReader& pages, const std::uint8_t* bytes, std::size_t length) {
    if (pages.isJet3())
        return platform::codePageToUtf8(std::string_view(reinterpret_cast<const char*>(bytes), length),
                                        pages.codePage());
    std::u16string units;
    units.reserve(length);
    if (isCompressedText({bytes, length})) {
        // Single bytes stand for the characters U+0001 to U+00FF; a zero byte switches between
        // single bytes and two-byte units.
        bool compressed = true;
        std::size_t i = 2;
        while (i < length) {
            if (bytes[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                units.push_back(bytes[i]);
                ++i;
            } else if (i + 1 < length) {
                units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
    } else {
        for (std::size_t i = 0; i + 1 < length; i += 2)
            units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return platform::utf8FromUtf16(units);
}


Bytes encodeText(const std::u16string& text, bool unicodeCompression) {
    Bytes out;
    bool compressible = unicodeCompression && text.size() > 2;
    for (char16_t c : text) {
        if (c == 0 || c > 0xFF) {
            compressible = false;
            break;
        }
    }
    if (compressible) {
        out.reserve(2 + text.size());
        out.assign(std::begin(kCompressedTextMark), std::end(kCompressedTextMark));
        for (char16_t c : text) out.push_back(static_cast<std::uint8_t>(c));
        return out;
    }
    if (!text.empty() && text.front() == 0xFEFF) {
        // Plain UTF-16 would begin with the bytes FF FE, which readers take for the marker of
        // a compressed text. The text is written as a compressed one whose characters all lie
        // in a stretch of plain UTF-16, which the byte 00 after the marker opens.
        out.reserve(3 + 2 * text.size());
        out.assign(std::begin(kCompressedTextMark), std::end(kCompressedTextMark));
        out.push_back(0x00);
        for (char16_t c : text) append16(out, c);
        return out;
    }
    return encodeName(text);
}

Bytes encodeName(const std::u16string& name) {
    Bytes out;
    out.reserve(2 * name.size());
    for (char16_t c : name) append16(out, c);
    return out;
}

}  // namespace kolmar::jet::format
