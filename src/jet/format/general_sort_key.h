// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The index key of a text in Jet 4's General sort order, as Jet writes it into an ascending
// index, so that entries in the byte order of their keys lie in the order Jet gives them:
//
//   7F, the inline bytes of every character (letters alike in both cases: an accent, a
//   ligature's second letter or a combining mark does not change them), 01;
//   then the extra bytes of the accents, one place per character with inline bytes (02 for
//   one without an accent), trailing places of 02 left out;
//   then, when the text holds unprintable characters (the hyphen, the apostrophe, dashes,
//   control characters), 01 01 01 and for each of them its position (two bytes, most
//   significant first: 8000 | 7 + 4 * the places of extra bytes before it), 06 and its code;
//   00.
//
// So "E" < "É" < "EA", "ß" weighs as "SS", and "AB" < "A-B" < "AC". Trailing blanks are
// dropped first and only the first 255 characters count, as Jet does.

#include <optional>
#include <string_view>

#include "jet/format/byte_order.h"

namespace kolmar::jet::format {

using format::Bytes;

// The key; an empty optional when the text holds a character of none of the Windows code
// pages 1250 to 1258, whose codes are not known.
std::optional<Bytes> generalSortKey(std::u16string_view text);

}  // namespace kolmar::jet::format
