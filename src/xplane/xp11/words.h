// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Words and numbers of the X-Plane 11/12 data files: fields are separated by one or more
// blanks or tabs; numbers use "." whatever the user's locale. The words and rows are split
// and converted as the navigation data reads them; this adds what only a writer of the
// layouts asks.

#include <string_view>

#include "navdata/navaid_row.h"
#include "navdata/navaid_words.h"
#include "navdata/text_words.h"

namespace kolmar::xp11 {

using navdata::decimalField;
using navdata::fileVersion;
using navdata::hasControlCharacter;
using navdata::integerField;
using navdata::joinFields;
using navdata::NavaidRow;
using navdata::parseNavaidRow;
using navdata::RowFault;
using navdata::splitFields;

// True when the text can stand as one field of a row: no blank, tab or other control
// character in it, which would split the field or end the line.
bool isOneField(std::string_view text);

}  // namespace kolmar::xp11
