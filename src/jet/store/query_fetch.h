// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fetching the rows of a query from the working store: the result column names of Jet, the
// engine's own ordering of rows (ordered_fetch.h), and a large fetch split in parts fetched
// side by side (fetch_in_parts.h).

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/store/ordered_fetch.h"
#include "jet/store/result_data.h"
#include "jet/store/sql_text.h"
#include "jet/store/working_store.h"

namespace kolmar::jet::detail {

class QueryFetch {
public:
    explicit QueryFetch(WorkingStore& store) : store_(store) {}

    // Every row of a planned query, in its EngineOrder form where that gives SQLite's order.
    std::shared_ptr<ResultData> select(const SelectPlan& plan, std::string_view shownSql) const;
    // Every row of a statement, its columns named as SQLite names them.
    std::shared_ptr<ResultData> selectAll(const std::string& sql, std::string_view shownSql) const;

private:
    // The result column names: Jet's names where the select list was understood, SQLite's
    // (the columns' own names) for the rest.
    // The names of the first `count` columns (all of them when -1).
    std::vector<std::string> columnNames(sqlite3_stmt* statement, const SelectPlan& plan, int count = -1) const;

    std::shared_ptr<ResultData> fetchAll(sqlite3_stmt* statement, std::string_view shownSql,
                                         std::vector<std::string> names) const;

    // Runs a query in its EngineOrder form (ordered_fetch.h). Gives nothing, to leave the
    // query to SQLite, where that cannot be sure of the same order: the form does not
    // prepare, or its keys could not order the rows as SQLite would.
    std::shared_ptr<ResultData> selectInEngineOrder(const SelectPlan& plan, std::string_view shownSql) const;

    // The columns of an EngineOrder statement: the query's own, then the sort values (each
    // ORDER BY term from its own column or one added behind the query's, then the row ids).
    // False when the statement's columns do not add up or a term is not a table's column.
    bool sortColumnsOf(sqlite3_stmt* prepared, const EngineOrder& order, SortColumns& sort) const;

    WorkingStore& store_;
};

}  // namespace kolmar::jet::detail
