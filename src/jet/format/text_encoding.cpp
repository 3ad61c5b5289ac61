// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/text_encoding.h"

namespace kolmar::jet::format {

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

}  // namespace kolmar::jet::format
