// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Usage maps: the pages a table owns, from the map row its definition points to.

#include <cstdint>
#include <string>
#include <vector>

#include "jet/format/page_reader.h"

namespace kolmar::jet::format {

// The pages, ascending, of the usage map in the row `pointer` names; `owner` names the object
// whose map it is ("table Waypoints"). A page beyond the end of the file, a map of an unknown
// kind or a bitmap page that is none are damage. `buffer` and `mapPage` are the caller's.
std::vector<std::uint32_t> usageMapPages(PageReader& pages, std::uint32_t pointer, const std::string& owner,
                                         PageBuffer& buffer, PageBuffer& mapPage);

}  // namespace kolmar::jet::format
