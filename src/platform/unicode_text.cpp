// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/unicode_text.h"

#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <cassert>

namespace kolmar::platform {

std::optional<std::u16string> utf16FromUtf8(std::string_view utf8) {
    // A UTF-8 text never has more UTF-16 code units than bytes.
    std::u16string units(utf8.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()), &length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    assert(length >= 0 && static_cast<std::size_t>(length) <= units.size());
    units.resize(static_cast<std::size_t>(length));
    return units;
}

std::string utf8FromUtf16(std::u16string_view units, char32_t substitute) {
    // At most three bytes per code unit (a pair of surrogates gives four bytes for two).
    std::string utf8(units.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(utf8.data(), static_cast<int32_t>(utf8.size()), &length,
                       reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()),
                       static_cast<UChar32>(substitute), nullptr, &status);
    assert(U_SUCCESS(status) && length >= 0 && static_cast<std::size_t>(length) <= utf8.size());
    utf8.resize(static_cast<std::size_t>(length));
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
    const bool oddByte = (bytes.size() - start) % 2 != 0;
    const std::string_view units = bytes.substr(start, bytes.size() - start - (oddByte ? 1 : 0));
    // ICU turns malformed pairs into U+FFFD.
    const icu::UnicodeString text(units.data(), static_cast<int32_t>(units.size()), little ? "UTF-16LE" : "UTF-16BE");
    std::string utf8;
    text.toUTF8String(utf8);
    if (oddByte) utf8 += "\xEF\xBF\xBD";
    return utf8;
}

}  // namespace kolmar::platform
