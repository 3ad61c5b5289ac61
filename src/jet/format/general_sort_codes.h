// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The codes from which Jet 4 builds the index key of a text in the General sort order (sort
// order 1033, version 0, as Access 2000 to 2007 write it), for every character of the Windows
// code pages 1250 to 1258. They come from a data file of the Jackcess library (Apache License
// 2.0), kept with its licence and its origin in third_party/jackcess/ and built into the
// program (general_sort_codes_text.cpp.in).

#include <cstdint>
#include <string_view>

#include "jet/format/byte_order.h"

namespace kolmar::jet::format {

using format::Bytes;

struct GeneralSortCodes {
    enum class Kind : std::uint8_t {
        Simple,         // inline bytes alone (letters without accents, digits, most punctuation)
        International,  // inline bytes, and extra bytes (its accents) after the text
        Unprintable,    // no inline bytes; a code with the character's position after the text
        Modifier,       // no inline bytes; added to the extra byte before it (a combining mark)
        Ignored,        // nothing
    };
    Kind kind = Kind::Ignored;
    Bytes inlineBytes;           // Simple, International
    Bytes extraBytes;            // International
    Bytes unprintableBytes;      // Unprintable
    std::uint8_t modifier = 0;   // Modifier
};

// The codes of a UTF-16 code unit; nullptr for one the table does not hold (a character of no
// supported code page, half of a surrogate pair).
const GeneralSortCodes* generalSortCodes(char16_t c);

// The table's text as the data file holds it (built in from third_party/jackcess/).
extern const std::string_view kGeneralSortCodesText;

}  // namespace kolmar::jet::format
