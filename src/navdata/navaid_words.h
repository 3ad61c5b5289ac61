// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The conversion of the words of a line of X-Plane's navaid file to numbers: numbers are
// read with "." as the decimal separator whatever the user's locale. By the classic rules
// (the ...Word functions) a word that does not convert gives 0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolmar::navdata {

// Every run of blanks becomes one blank; no other character changes.
std::string collapseBlanks(std::string_view line);

// A whole decimal number, optionally signed, in the 32-bit range; anything else gives 0.
std::int32_t integerWord(std::string_view word);

// A number with "." as the decimal separator, optionally signed, with an optional exponent
// ("1.5", "-.5", "2.", "1E3", "2.5e-2"); anything else (an empty word, a comma, a tab, a
// value beyond the range of a double) gives 0.
double decimalWord(std::string_view word);

// The stricter numbers of the X-Plane 11/12 rows, where a field that does not convert makes
// no row. A whole decimal number, optionally signed; empty for anything else.
std::optional<long long> integerField(std::string_view field);

// A decimal number with "." as separator, optionally signed (no exponent, no blanks);
// empty for anything else.
std::optional<double> decimalField(std::string_view field);

}  // namespace kolmar::navdata
