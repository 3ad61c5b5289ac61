// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-8 and UTF-16 forms of the same text: texts of Jet 4 files are UTF-16,
// the program's edges (the window, the terminal, TSV tables) speak UTF-8; and text files saved
// in UTF-16 (as some editors save "Unicode" text), recognised by their first bytes.

#include <optional>
#include <string>
#include <string_view>

namespace kolmar::platform {

// The UTF-16 code units of a UTF-8 text; none when the text is not well-formed UTF-8
// (overlong forms, surrogates and values beyond U+10FFFF included).
std::optional<std::u16string> utf16FromUtf8(std::string_view utf8);

// Decodes the UTF-8 character at `pos` into `c`; returns its length, or 0 when the bytes there
// do not form a well-formed character (overlong forms, surrogates and values above U+10FFFF
// included, as the Unicode standard's table of well-formed byte sequences has it).
std::size_t decodeUtf8(std::string_view text, std::size_t pos, char32_t& c);

// Appends the UTF-8 form, or the UTF-16 code units, of the character `c` (a Unicode scalar value).
void appendUtf8(std::string& out, char32_t c);
void appendUtf16(std::u16string& out, char32_t c);

// The UTF-8 form of UTF-16 code units; a surrogate without its partner becomes `substitute`.
std::string utf8FromUtf16(std::u16string_view units, char32_t substitute = 0xFFFD);

enum class ByteOrder { LittleEndian, BigEndian };

// The byte order of a text that begins with these bytes when it is UTF-16: a byte-order mark
// (FF FE or FE FF), or, without one, a first character below 256 that is not NUL, whose other
// byte is 0. Nothing for any other text (an 8-bit text never has a NUL as its second byte).
std::optional<ByteOrder> utf16ByteOrder(std::string_view head);

// UTF-16 bytes in that order, a byte-order mark at the front dropped, as UTF-8; malformed pairs
// and a last odd byte become U+FFFD.
std::string utf8FromUtf16Bytes(std::string_view bytes, ByteOrder order);

}  // namespace kolmar::platform
