#pragma once
// Text files saved in UTF-16 (as some editors save "Unicode" text), recognised by their first
// bytes and converted to the ANSI code page in which the program works.

#include <optional>
#include <string>
#include <string_view>

namespace kolmar::platform {

enum class ByteOrder { LittleEndian, BigEndian };

// The byte order of a text that begins with these bytes when it is UTF-16: a byte-order mark
// (FF FE or FE FF), or, without one, a first character below 256 that is not NUL, whose other
// byte is 0. Nothing for any other text (an 8-bit text never has a NUL as its second byte).
std::optional<ByteOrder> utf16ByteOrder(std::string_view head);

// UTF-16 bytes in that order, a byte-order mark at the front dropped, to the ANSI code page;
// characters the code page lacks, malformed pairs and a last odd byte become "?".
std::string utf16ToAnsi(std::string_view bytes, ByteOrder order);

}  // namespace kolmar::platform
