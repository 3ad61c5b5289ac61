// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts as a Jet file stores them, decoded to UTF-8: Jet 3 in the database's code page, Jet 4
// in UTF-16, compressed where it begins with the compression mark.

#include <cstddef>
#include <cstdint>
#include <string>

#include "jet/format/page_reader.h"

namespace kolmar::jet::format {

std::string decodeText(const PageReader& pages, const std::uint8_t* bytes, std::size_t length);

}  // namespace kolmar::jet::format
