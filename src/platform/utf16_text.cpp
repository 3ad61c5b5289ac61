#include "platform/utf16_text.h"

#include <unicode/unistr.h>

#include "platform/code_page.h"

namespace kolmar::platform {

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

std::string utf16ToAnsi(std::string_view bytes, ByteOrder order) {
    const bool little = order == ByteOrder::LittleEndian;
    std::size_t start = 0;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == (little ? 0xFF : 0xFE) &&
        static_cast<unsigned char>(bytes[1]) == (little ? 0xFE : 0xFF))
        start = 2;
    const bool oddByte = (bytes.size() - start) % 2 != 0;
    const std::string_view units = bytes.substr(start, bytes.size() - start - (oddByte ? 1 : 0));
    // ICU turns malformed pairs into U+FFFD, which no ANSI code page has: "?" below.
    const icu::UnicodeString text(units.data(), static_cast<int32_t>(units.size()), little ? "UTF-16LE" : "UTF-16BE");
    std::string utf8;
    text.toUTF8String(utf8);
    std::string ansi = utf8ToAnsi(utf8);
    if (oddByte) ansi += '?';
    return ansi;
}

}  // namespace kolmar::platform
