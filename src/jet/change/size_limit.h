// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Jet 4's limit on the size of a file: 2 GiB (2^31 bytes, 524 288 pages; "Total size of an
// Access 2000 database (.mdb): 2 gigabytes" in Microsoft's limits of Access 2000 to 2003). Jet
// and the other Jet libraries refuse to add a page past it, so that a file pushed beyond can
// no longer take a row. A change that could take the file past it is refused.

#include <cstdint>
#include <string>
#include <vector>

#include "jet/format/catalog.h"
#include "jet/format/page_channel.h"
#include "jet/format/table_definition.h"

namespace kolmar::jet::change {

inline constexpr std::uint64_t kJet4SizeLimit = std::uint64_t{1} << 31;

// The most pages `rows` rows of `table` can take: its data pages and the pages of its indexes.
std::uint64_t mostPagesOfRows(const format::TableDefinition& table, std::uint64_t rows);

// The most rows a table of the file has, as the definitions of its tables count them.
std::uint32_t largestTableRows(format::PageReader& pages, const std::vector<format::CatalogEntry>& entries);

// Why a file of `bytesBefore` cannot become one of `pages` pages (empty when it can); `what`
// says what the change puts in ("table keys").
std::string pastSizeLimit(std::uint64_t bytesBefore, std::uint64_t pages, const std::string& what);

}  // namespace kolmar::jet::change
