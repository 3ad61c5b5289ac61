// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A large fetch over tables that are all held, split into parts by the row ids of the table
// SQLite walks first: the first part is fetched on the store's connection, each other one at
// the same time on a connection of its own to the same held tables, on a thread of its own;
// the keys of all parts then sort all rows together. Row ids are part of every key, so the
// order is the same as in one go.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/store/ordered_fetch.h"
#include "jet/store/result_data.h"
#include "jet/store/sql_text.h"
#include "jet/store/working_store.h"

namespace kolmar::jet::detail {

// The rows of the query's EngineOrder form fetched in parts. Nothing when the fetch is not
// split (a single core, a small or unheld table, a statement another connection cannot
// prepare); a null result leaves the query to SQLite.
std::optional<std::shared_ptr<ResultData>> fetchInParts(WorkingStore& store, const SelectPlan& plan,
                                                        std::string_view shownSql, const SortColumns& sort,
                                                        const std::vector<std::string>& names);

}  // namespace kolmar::jet::detail
