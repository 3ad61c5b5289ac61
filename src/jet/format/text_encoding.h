// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts as Jet 4 stores them. The writer takes texts in UTF-8; the file holds UTF-16 code units
// (little-endian). A column with Unicode compression stores a text whose characters all lie
// between U+0001 and U+00FF as the marker FF FE followed by one byte per character, when that
// is shorter; every other text is stored as plain UTF-16, except one that begins with U+FEFF,
// whose plain form would begin like that marker: it is stored as the marker, a 00 byte that
// switches to plain UTF-16, and its UTF-16 code units.

#include <string>

#include "jet/format/page_file.h"

namespace kolmar::jet::format {

// The stored form of a text value or a memo's contents.
Bytes encodeText(const std::u16string& text, bool unicodeCompression);

// Names of tables, columns and indexes in a table definition: plain UTF-16.
Bytes encodeName(const std::u16string& name);

}  // namespace kolmar::jet::format
