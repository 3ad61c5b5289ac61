// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A page added to the usage map of the pages a table, an index or a long column owns, in a file
// being changed, the map given room where it has none, as Jet gives it: an inline map's window
// moved where it then holds every page the map lists and the new one, else the map turned into
// a reference map, with a bitmap page for each stretch of the file that holds a page of it; a
// reference map without a bitmap page for the new page's stretch gains one. A usage map row
// keeps its size: a reference map names as many bitmap pages as its row holds.

#include <cstddef>
#include <cstdint>

#include "jet/writer/page_file.h"

namespace kolmar::jet::writer {

// Adds `page` to the map row at [rowStart, rowEnd) of page `rowPage` of `file`; the bitmap
// pages it needs are allocated from `file`. False, with nothing changed, when the map cannot be
// given room (a map of an unknown kind, a row too short for the stretch of the page, a stretch
// entry naming a page that is no bitmap page).
bool addOwnedPage(PageFile& file, std::uint32_t rowPage, std::size_t rowStart, std::size_t rowEnd, std::uint32_t page);

}  // namespace kolmar::jet::writer
