// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Words and numbers of the X-Plane 11/12 data files: fields are separated by one or more
// blanks or tabs; numbers use "." whatever the user's locale.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolmar::xp11 {

// The fields of a line, separated by runs of blanks and tabs (a CR at the end is dropped).
std::vector<std::string_view> splitFields(std::string_view line);

// A whole decimal number, optionally signed; empty for anything else.
std::optional<long long> integerField(std::string_view field);

// A decimal number with "." as separator, optionally signed (no exponent, no blanks);
// empty for anything else.
std::optional<double> decimalField(std::string_view field);

// True when the text can stand as one field of a row: no blank, tab or other control
// character in it, which would split the field or end the line.
bool isOneField(std::string_view text);

// The fields from `first` on, joined by single blanks.
std::string joinFields(const std::vector<std::string_view>& fields, std::size_t first);

}  // namespace kolmar::xp11
