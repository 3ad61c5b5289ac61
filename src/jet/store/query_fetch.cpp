// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/query_fetch.h"

#include <algorithm>
#include <optional>

#include "jet/store/fetch_in_parts.h"
#include "platform/code_page.h"

namespace kolmar::jet::detail {

using platform::equalsIgnoringCase;

std::shared_ptr<ResultData> QueryFetch::select(const SelectPlan& plan, std::string_view shownSql) const {
    if (plan.engineOrder)
        if (std::shared_ptr<ResultData> rows = selectInEngineOrder(plan, shownSql)) return rows;
    StatementGuard guard{store_.prepare(plan.sql, shownSql)};
    return fetchAll(guard.statement, shownSql, columnNames(guard.statement, plan));
}

std::shared_ptr<ResultData> QueryFetch::selectAll(const std::string& sql, std::string_view shownSql) const {
    StatementGuard guard{store_.prepare(sql, shownSql)};
    return fetchAll(guard.statement, shownSql, columnNames(guard.statement, SelectPlan{}));
}

std::vector<std::string> QueryFetch::columnNames(sqlite3_stmt* statement, const SelectPlan& plan,
                                                     int count) const {
    if (count < 0) count = sqlite3_column_count(statement);
    std::vector<std::string> names(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        names[static_cast<std::size_t>(i)] = name ? name : "";
    }
    if (!plan.items.empty()) {
        std::size_t stars = 0;
        for (const SelectItem& item : plan.items) stars += item.star ? 1 : 0;
        std::vector<std::string> named = names;
        std::size_t column = 0;
        bool understood = true;
        for (const SelectItem& item : plan.items) {
            if (!item.star) {
                if (column < named.size() && !item.name.empty()) named[column] = item.name;
                ++column;
                continue;
            }
            int expansion = 0;
            if (stars == 1) {
                expansion = count - static_cast<int>(plan.items.size() - 1);
            } else {
                for (const TableReference& reference : plan.tables)
                    if (item.qualifier.empty() || equalsIgnoringCase(reference.alias, item.qualifier))
                        expansion += store_.tableColumnCount(reference.table);
            }
            if (expansion < 0) understood = false;
            column += static_cast<std::size_t>(std::max(expansion, 0));
        }
        if (understood && column == named.size()) names = std::move(named);
    }
    for (std::string& name : names) name = platform::utf8ToAnsi(name);
    return names;
}

std::shared_ptr<ResultData> QueryFetch::fetchAll(sqlite3_stmt* statement, std::string_view shownSql,
                                                     std::vector<std::string> names) const {
    auto result = std::make_shared<ResultData>(std::move(names));
    const int count = static_cast<int>(result->columnCount());
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i) addResultColumn(result->cells(), statement, i);
        result->finishRow();
    }
    if (rc != SQLITE_DONE) store_.fail(shownSql);
    return result;
}

std::shared_ptr<ResultData> QueryFetch::selectInEngineOrder(const SelectPlan& plan, std::string_view shownSql) const {
    const EngineOrder& order = *plan.engineOrder;
    sqlite3_stmt* prepared = WorkingStore::tryPrepare(store_.db(), order.sql);
    if (!prepared) return nullptr;
    StatementGuard guard{prepared};
    SortColumns sort;
    if (!sortColumnsOf(prepared, order, sort)) return nullptr;
    const std::vector<std::string> names = columnNames(prepared, plan, sort.columns);
    if (std::optional<std::shared_ptr<ResultData>> rows = fetchInParts(store_, plan, shownSql, sort, names)) return *rows;
    // Texts take the collator's short ASCII keys while every text is ASCII; the first other
    // one has the rows fetched once more with full collation keys.
    for (bool asciiKeys : {store_.collator().hasAsciiSortKeys(), false}) {
        auto result = std::make_shared<ResultData>(names);
        SortKeys keys(sort.sources.size());
        const auto outcome = fetchWithKeys(store_.db(), store_.collator(), prepared, shownSql, sort, asciiKeys, *result, keys);
        if (outcome == SortKeys::Outcome::NotSure) return nullptr;
        if (outcome == SortKeys::Outcome::NotAscii) {
            sqlite3_reset(prepared);
            continue;
        }
        keys.order(*result);
        return result;
    }
    return nullptr;
}

bool QueryFetch::sortColumnsOf(sqlite3_stmt* prepared, const EngineOrder& order,
                                   SortColumns& sort) const {
    const int count = sqlite3_column_count(prepared);
    const int added = static_cast<int>(order.addedTerms() + order.rowIds);
    if (count <= added) return false;
    sort.columns = count - added;
    sort.terms = order.termItems.size();
    int next = sort.columns;
    for (const std::optional<std::size_t>& item : order.termItems) {
        if (item && *item >= static_cast<std::size_t>(sort.columns)) return false;
        sort.sources.push_back(item ? static_cast<int>(*item) : next++);
    }
    while (next < count) sort.sources.push_back(next++);
    sort.collated.assign(sort.sources.size(), false);
    for (std::size_t t = 0; t < sort.terms; ++t) {
        const char* database = sqlite3_column_database_name(prepared, sort.sources[t]);
        const char* table = sqlite3_column_table_name(prepared, sort.sources[t]);
        const char* column = sqlite3_column_origin_name(prepared, sort.sources[t]);
        const char* collation = nullptr;
        if (!database || !table || !column ||
            sqlite3_table_column_metadata(store_.db(), database, table, column, nullptr, &collation, nullptr, nullptr,
                                          nullptr) != SQLITE_OK)
            return false;
        sort.collated[t] = collation && lowerCase(collation) == "jet";
    }
    return true;
}

}  // namespace kolmar::jet::detail
