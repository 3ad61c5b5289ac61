// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/database_impl.h"

#include <algorithm>
#include <future>
#include <set>
#include <thread>

#include "platform/code_page.h"
#include "platform/side_by_side.h"

namespace kolmar::jet {

using platform::equalsIgnoringCase;
using detail::lowerCase;
using detail::quoteName;
using detail::StatementGuard;

// Fetching the rows of a query: result column names, the engine's own ordering of rows, and a
// large fetch split in two parts fetched side by side.

std::vector<std::string> Database::Impl::columnNames(sqlite3_stmt* statement, const detail::SelectPlan& plan,
                                                     int count) const {
    if (count < 0) count = sqlite3_column_count(statement);
    std::vector<std::string> names(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        names[static_cast<std::size_t>(i)] = name ? name : "";
    }
    if (!plan.items.empty()) {
        std::size_t stars = 0;
        for (const detail::SelectItem& item : plan.items) stars += item.star ? 1 : 0;
        std::vector<std::string> named = names;
        std::size_t column = 0;
        bool understood = true;
        for (const detail::SelectItem& item : plan.items) {
            if (!item.star) {
                if (column < named.size() && !item.name.empty()) named[column] = item.name;
                ++column;
                continue;
            }
            int expansion = 0;
            if (stars == 1) {
                expansion = count - static_cast<int>(plan.items.size() - 1);
            } else {
                for (const detail::TableReference& reference : plan.tables)
                    if (item.qualifier.empty() || equalsIgnoringCase(reference.alias, item.qualifier))
                        expansion += tableColumnCount(reference.table);
            }
            if (expansion < 0) understood = false;
            column += static_cast<std::size_t>(std::max(expansion, 0));
        }
        if (understood && column == named.size()) names = std::move(named);
    }
    for (std::string& name : names) name = platform::utf8ToAnsi(name);
    return names;
}

std::shared_ptr<ResultData> Database::Impl::fetchAll(sqlite3_stmt* statement, std::string_view shownSql,
                                                     std::vector<std::string> names) const {
    auto result = std::make_shared<ResultData>(std::move(names));
    const int count = static_cast<int>(result->columnCount());
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i) detail::addResultColumn(result->cells(), statement, i);
        result->finishRow();
    }
    if (rc != SQLITE_DONE) fail(shownSql);
    return result;
}

std::shared_ptr<ResultData> Database::Impl::selectInEngineOrder(const detail::SelectPlan& plan,
                                                                std::string_view shownSql) {
    const detail::EngineOrder& order = *plan.engineOrder;
    sqlite3_stmt* prepared = tryPrepare(db, order.sql);
    if (!prepared) return nullptr;
    StatementGuard guard{prepared};
    detail::SortColumns sort;
    if (!sortColumnsOf(prepared, order, sort)) return nullptr;
    const std::vector<std::string> names = columnNames(prepared, plan, sort.columns);
    if (std::optional<std::shared_ptr<ResultData>> rows = selectInParts(plan, shownSql, sort, names)) return *rows;
    // Texts take the collator's short ASCII keys while every text is ASCII; the first other
    // one has the rows fetched once more with full collation keys.
    for (bool asciiKeys : {collator->hasAsciiSortKeys(), false}) {
        auto result = std::make_shared<ResultData>(names);
        detail::SortKeys keys(sort.sources.size());
        const auto outcome = detail::fetchWithKeys(db, *collator, prepared, shownSql, sort, asciiKeys, *result, keys);
        if (outcome == detail::SortKeys::Outcome::NotSure) return nullptr;
        if (outcome == detail::SortKeys::Outcome::NotAscii) {
            sqlite3_reset(prepared);
            continue;
        }
        keys.order(*result);
        return result;
    }
    return nullptr;
}

bool Database::Impl::sortColumnsOf(sqlite3_stmt* prepared, const detail::EngineOrder& order,
                                   detail::SortColumns& sort) const {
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
            sqlite3_table_column_metadata(db, database, table, column, nullptr, &collation, nullptr, nullptr,
                                          nullptr) != SQLITE_OK)
            return false;
        sort.collated[t] = collation && lowerCase(collation) == "jet";
    }
    return true;
}

std::optional<std::shared_ptr<ResultData>> Database::Impl::selectInParts(const detail::SelectPlan& plan,
                                                                         std::string_view shownSql,
                                                                         const detail::SortColumns& sort,
                                                                         const std::vector<std::string>& names) {
    if (plan.engineOrder->rangedPrefix.empty() || std::thread::hardware_concurrency() < 2 || !sqlite3_threadsafe())
        return std::nullopt;
    const detail::TableReference* walked = firstWalkedTable(plan);
    if (!walked) return std::nullopt;
    const std::shared_ptr<const detail::HeldRows> walkedRows = held.find(walked->table);
    if (!walkedRows || walkedRows->rowCount() < kRowsWorthParts) return std::nullopt;

    // The second connection, with the statement's tables.
    std::unique_ptr<platform::TextCollator> partCollator;
    detail::Connection part;
    try {
        partCollator = collator->copy();
        part = detail::openStoreConnection(*partCollator, held);
    } catch (const Error&) {
        return std::nullopt;
    }
    std::set<std::string> created;
    for (const detail::TableReference& reference : plan.tables) {
        const std::shared_ptr<const detail::HeldRows> rows = held.find(reference.table);
        if (!rows) return std::nullopt;
        if (!created.insert(lowerCase(rows->name())).second) continue;
        const std::string create = detail::HeldTables::createStatement(rows->name());
        if (sqlite3_exec(part.get(), create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return std::nullopt;
    }
    const std::string sql = plan.engineOrder->rangedSql(walked->alias);
    StatementGuard here{tryPrepare(db, sql)};
    StatementGuard there{tryPrepare(part.get(), sql)};
    if (!here.statement || !there.statement ||
        sqlite3_column_count(here.statement) != sqlite3_column_count(there.statement))
        return std::nullopt;
    const auto rowCount = static_cast<sqlite3_int64>(walkedRows->rowCount());
    if (!bindRange(here.statement, 1, rowCount / 2) || !bindRange(there.statement, rowCount / 2 + 1, rowCount))
        return std::nullopt;

    using Outcome = detail::SortKeys::Outcome;
    using Entries = std::vector<detail::SortKeys::Entry>;
    for (bool asciiKeys : {collator->hasAsciiSortKeys(), false}) {
        // Each part fetches its rows and sorts them by their keys; the sorted parts merge.
        auto result = std::make_shared<ResultData>(names);
        auto partResult = std::make_shared<ResultData>(names);
        detail::SortKeys keys(sort.sources.size());
        detail::SortKeys partKeys(sort.sources.size());
        Entries sorted, partSorted;
        std::future<Outcome> other = platform::startBeside([&] {
            const Outcome outcome = detail::fetchWithKeys(part.get(), *partCollator, there.statement, shownSql, sort,
                                                          asciiKeys, *partResult, partKeys);
            if (outcome == Outcome::Done) partSorted = partKeys.sorted();
            return outcome;
        });
        const Outcome outcome =
            detail::fetchWithKeys(db, *collator, here.statement, shownSql, sort, asciiKeys, *result, keys);
        if (outcome == Outcome::Done) sorted = keys.sorted();
        const Outcome partOutcome = other.get();
        if (outcome == Outcome::NotSure || partOutcome == Outcome::NotSure) return std::shared_ptr<ResultData>();
        if (outcome == Outcome::NotAscii || partOutcome == Outcome::NotAscii) {
            sqlite3_reset(here.statement);
            sqlite3_reset(there.statement);
            continue;
        }
        if (!keys.agreeWith(partKeys)) return std::shared_ptr<ResultData>();
        const auto shift = static_cast<std::uint32_t>(result->rowCount());
        for (detail::SortKeys::Entry& entry : partSorted) entry.row += shift;
        Entries merged(sorted.size() + partSorted.size());
        std::merge(sorted.begin(), sorted.end(), partSorted.begin(), partSorted.end(), merged.begin(),
                   detail::SortKeys::before);
        std::vector<std::uint32_t> order(merged.size());
        for (std::size_t i = 0; i < merged.size(); ++i) order[i] = merged[i].row;
        result->appendRows(*partResult);
        result->reorder(std::move(order));
        return result;
    }
    return std::shared_ptr<ResultData>();
}

bool Database::Impl::bindRange(sqlite3_stmt* statement, sqlite3_int64 first, sqlite3_int64 last) {
    const int firstSlot = sqlite3_bind_parameter_index(statement, detail::EngineOrder::kFirstRow);
    const int lastSlot = sqlite3_bind_parameter_index(statement, detail::EngineOrder::kLastRow);
    return firstSlot > 0 && lastSlot > 0 && sqlite3_bind_int64(statement, firstSlot, first) == SQLITE_OK &&
           sqlite3_bind_int64(statement, lastSlot, last) == SQLITE_OK;
}

const detail::TableReference* Database::Impl::firstWalkedTable(const detail::SelectPlan& plan) const {
    sqlite3_stmt* explain = tryPrepare(db, "EXPLAIN QUERY PLAN " + plan.engineOrder->sql);
    if (!explain) return nullptr;
    StatementGuard guard{explain};
    while (sqlite3_step(explain) == SQLITE_ROW) {
        const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(explain, 3));
        std::string_view step(detail ? detail : "");
        for (std::string_view verb : {"SCAN ", "SEARCH "}) {
            if (step.substr(0, verb.size()) != verb) continue;
            step.remove_prefix(verb.size());
            const std::string_view name = step.substr(0, step.find(' '));
            for (const detail::TableReference& reference : plan.tables)
                if (equalsIgnoringCase(reference.alias, name)) return &reference;
            return nullptr;
        }
    }
    return nullptr;
}

}  // namespace kolmar::jet
