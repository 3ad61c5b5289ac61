#include "jet/writer/text_encoding.h"

namespace kolmar::jet::writer {

std::optional<std::u16string> utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        std::uint32_t code = 0;
        int extra = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            extra = 3;
        } else {
            return std::nullopt;
        }
        if (i + extra >= utf8.size() && extra > 0) return std::nullopt;  // cut off in the middle
        for (int k = 1; k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
        static constexpr std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += 1 + extra;
    }
    return out;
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
        out.push_back(0xFF);
        out.push_back(0xFE);
        for (char16_t c : text) out.push_back(static_cast<std::uint8_t>(c));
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
    Bytes key;
    key.push_back(0x7F);
    for (std::size_t i = 0; i < length; ++i) {
        char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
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
