#pragma once
// UTF-8 and UTF-16 forms of the same text, converted by ICU: texts of Jet 4 files are UTF-16,
// the program's edges (the window, the terminal, TSV tables) speak UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace kolmar::platform {

// The UTF-16 code units of a UTF-8 text; none when the text is not well-formed UTF-8
// (overlong forms, surrogates and values beyond U+10FFFF included).
std::optional<std::u16string> utf16FromUtf8(std::string_view utf8);

// The UTF-8 form of UTF-16 code units; a surrogate without its partner becomes `substitute`.
std::string utf8FromUtf16(std::u16string_view units, char32_t substitute = 0xFFFD);

}  // namespace kolmar::platform
