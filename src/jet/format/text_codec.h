// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts as Jet stores them, read and written. Jet 3 stores texts in the database's code page.
// Jet 4 stores UTF-16 code units (little-endian). A column with Unicode compression stores a
// text whose characters all lie between U+0001 and U+00FF as the marker FF FE followed by one
// byte per character, when that is shorter; a zero byte after the marker switches between
// single bytes and two-byte units. Every other text is stored as plain UTF-16, except one that
// begins with U+FEFF, whose plain form would begin like that marker: it is stored as the
// marker, a 00 byte that switches to plain UTF-16, and its UTF-16 code units. The reader gives
// texts in UTF-8.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "jet/format/page_channel.h"

namespace kolmar::jet::format {

// Whether stored text bytes begin with the marker of a compressed text.
bool isCompressedText(std::span<const std::uint8_t> bytes);

// The `length` bytes at `bytes` of a text of the file `pages` reads, as UTF-8.
std::string decodeText(const PageReader& pages, const std::uint8_t* bytes, std::size_t length);

// The stored form of a text value or a memo's contents (Jet 4).
Bytes encodeText(const std::u16string& text, bool unicodeCompression);

// Names of tables, columns and indexes in a table definition: plain UTF-16 (Jet 4).
Bytes encodeName(const std::u16string& name);

}  // namespace kolmar::jet::format
