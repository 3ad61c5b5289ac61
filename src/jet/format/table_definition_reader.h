// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Table definitions: the columns of a table and the pages it owns, read from its definition
// pages. Everything read is checked before it is used: the chain of definition pages, the
// counts of columns and indexes against the bytes that hold them, each column's number,
// places and name (1 to 64 characters, no control characters, no two alike in letter case).

#include <cstdint>
#include <string>

#include "jet/format/file_table.h"
#include "jet/format/page_reader.h"

namespace kolmar::jet::format {

// The table `name` whose definition starts on page `definitionPage`, its columns in the order
// of their numbers. `buffer` and `mapPage` are the caller's.
FileTable readTableDefinition(PageReader& pages, const std::string& name, std::uint32_t definitionPage,
                              PageBuffer& buffer, PageBuffer& mapPage);

}  // namespace kolmar::jet::format
