// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/text_decoding.h"

#include <string_view>

#include "platform/code_page.h"
#include "platform/unicode_text.h"

namespace kolmar::jet::format {

std::string decodeText(const PageReader& pages, const std::uint8_t* bytes, std::size_t length) {
    if (pages.isJet3())
        return platform::codePageToUtf8(std::string_view(reinterpret_cast<const char*>(bytes), length),
                                        pages.codePage());
    std::u16string units;
    units.reserve(length);
    if (length >= 2 && bytes[0] == format::kCompressedTextMark[0] && bytes[1] == format::kCompressedTextMark[1]) {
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

}  // namespace kolmar::jet::format
