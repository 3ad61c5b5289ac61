// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/writer/text_encoding.h"

namespace kolmar::jet::writer {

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
        out.push_back(0xFF);
        out.push_back(0xFE);
        for (char16_t c : text) out.push_back(static_cast<std::uint8_t>(c));
        return out;
    }
    if (!text.empty() && text.front() == 0xFEFF) {
        // Plain UTF-16 would begin with the bytes FF FE, which readers take for the marker of
        // a compressed text. The text is written as a compressed one whose characters all lie
        // in a stretch of plain UTF-16, which the byte 00 after the marker opens.
        out.reserve(3 + 2 * text.size());
        out.push_back(0xFF);
        out.push_back(0xFE);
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

std::optional<Bytes> generalSortKey(const std::u16string& text) {
    std::size_t length = text.size();
    while (length > 0 && text[length - 1] == u' ') --length;
    // Weights of the General sort order: digits 0-9, then letters A-Z (upper and lower case).
    static constexpr std::uint8_t kDigits[10] = {0x36, 0x38, 0x3A, 0x3C, 0x3E, 0x40, 0x42, 0x44, 0x46, 0x48};
    static constexpr std::uint8_t kLetters[26] = {0x4A, 0x4C, 0x4D, 0x4F, 0x51, 0x53, 0x55, 0x57, 0x59,
                                                  0x5B, 0x5C, 0x5E, 0x60, 0x62, 0x64, 0x66, 0x68, 0x69,
                                                  0x6B, 0x6D, 0x6F, 0x71, 0x73, 0x75, 0x76, 0x78};
    // A blank inside the text weighs 07 (the General legacy index codes that Jackcess
    // documents give it a single inline byte, like digits and letters).
    static constexpr std::uint8_t kBlank = 0x07;
    Bytes key;
    key.push_back(0x7F);
    for (std::size_t i = 0; i < length; ++i) {
        char16_t c = text[i];
        if (c == u' ') {
            key.push_back(kBlank);
        } else if (c >= u'0' && c <= u'9') {
            key.push_back(kDigits[c - u'0']);
        } else if (c >= u'A' && c <= u'Z') {
            key.push_back(kLetters[c - u'A']);
        } else if (c >= u'a' && c <= u'z') {
            key.push_back(kLetters[c - u'a']);
        } else {
            return std::nullopt;
        }
    }
    key.push_back(0x01);
    key.push_back(0x00);
    return key;
}

}  // namespace kolmar::jet::writer
