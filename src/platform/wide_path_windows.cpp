// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wide_path.h"

#include <system_error>

#include "platform/code_page.h"
#include "platform/unicode_text.h"

namespace kolmar::platform {

std::wstring wideFromUtf8(std::string_view utf8) {
    // Every name the program makes is well-formed UTF-8; a malformed byte becomes U+FFFD.
    std::u16string units;
    units.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = 0xFFFD;
        const std::size_t length = decodeUtf8(utf8, pos, c);
        appendUtf16(units, length == 0 ? 0xFFFD : c);
        pos += length == 0 ? 1 : length;
    }
    return std::wstring(units.begin(), units.end());
}

std::string utf8FromWide(std::wstring_view wide) {
    return utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::wstring widePath(std::string_view ansiPath) { return wideFromUtf8(ansiToUtf8(ansiPath)); }

std::string windowsReason(unsigned long errorCode) {
    std::string text = std::system_category().message(static_cast<int>(errorCode));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace kolmar::platform
