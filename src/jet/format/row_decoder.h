// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values of one row of a table, decoded from its bytes on a data page.

#include <vector>

#include "jet/format/data_rows.h"
#include "jet/format/table_definition.h"
#include "jet/format/page_reader.h"
#include "jet/format/value.h"

namespace kolmar::jet::format {

// Decodes the row at `place` of `page` into `values` (one per column of `table`). Texts are
// UTF-8; Boolean, Byte, Integer, Long and Complex give integers (true is 1); Single, Double,
// Money and DateTime give doubles; binary kinds give NULL. A row that does not fit its own
// bytes is damage. `longValues` is the calling thread's buffer for long-value pages.
void decodeRow(PageReader& pages, const FileTable& table, const PageBuffer& page, const RowPlace& place,
               std::vector<Value>& values, PageBuffer& longValues);

}  // namespace kolmar::jet::format
