// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/database_impl.h"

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
// large fetch split in parts fetched side by side.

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
    const std::size_t partCount = std::min<std::size_t>(kMostParts, std::thread::hardware_concurrency());
    if (plan.engineOrder->rangedPrefix.empty() || partCount < 2 || !sqlite3_threadsafe()) return std::nullopt;
    const detail::TableReference* walked = firstWalkedTable(plan);
    if (!walked) return std::nullopt;
    const std::shared_ptr<const detail::HeldRows> walkedRows = held.find(walked->table);
    if (!walkedRows || walkedRows->rowCount() < kRowsWorthParts) return std::nullopt;

    // The first part is fetched on this connection, every other one on a connection of its
    // own, with a copy of the collator and the statement's tables.
    struct Part {
        std::unique_ptr<platform::TextCollator> ownCollator;
        detail::Connection ownConnection;
        sqlite3* connection = nullptr;
        const platform::TextCollator* collator = nullptr;
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement{nullptr, sqlite3_finalize};
    };
    std::vector<Part> parts(partCount);
    parts[0].connection = db;
    parts[0].collator = collator.get();
    for (std::size_t p = 1; p < partCount; ++p) {
        Part& part = parts[p];
        try {
            part.ownCollator = collator->copy();
            part.ownConnection = detail::openStoreConnection(*part.ownCollator, held);
        } catch (const Error&) {
            return std::nullopt;
        }
        part.connection = part.ownConnection.get();
        part.collator = part.ownCollator.get();
        std::set<std::string> created;
        for (const detail::TableReference& reference : plan.tables) {
            const std::shared_ptr<const detail::HeldRows> rows = held.find(reference.table);
            if (!rows) return std::nullopt;
            if (!created.insert(lowerCase(rows->name())).second) continue;
            const std::string create = detail::HeldTables::createStatement(rows->name());
            if (sqlite3_exec(part.connection, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                return std::nullopt;
        }
    }
    // Part p takes the rows of the walked table after the first rowCount * p / partCount.
    const std::string sql = plan.engineOrder->rangedSql(walked->alias);
    const auto rowCount = static_cast<sqlite3_int64>(walkedRows->rowCount());
    const auto parts64 = static_cast<sqlite3_int64>(partCount);
    for (std::size_t p = 0; p < partCount; ++p) {
        Part& part = parts[p];
        part.statement.reset(tryPrepare(part.connection, sql));
        if (!part.statement ||
            sqlite3_column_count(part.statement.get()) != sqlite3_column_count(parts[0].statement.get()))
            return std::nullopt;
        const auto p64 = static_cast<sqlite3_int64>(p);
        if (!bindRange(part.statement.get(), rowCount * p64 / parts64 + 1, rowCount * (p64 + 1) / parts64))
            return std::nullopt;
    }

    using Outcome = detail::SortKeys::Outcome;
    using Entries = std::vector<detail::SortKeys::Entry>;
    for (bool asciiKeys : {collator->hasAsciiSortKeys(), false}) {
        // Each part fetches its rows and sorts them by their keys; the sorted parts merge.
        std::vector<std::shared_ptr<ResultData>> results;
        std::vector<detail::SortKeys> keys;
        for (std::size_t p = 0; p < partCount; ++p) {
            results.push_back(std::make_shared<ResultData>(names));
            keys.emplace_back(sort.sources.size());
        }
        std::vector<Entries> sorted(partCount);
        std::vector<Outcome> outcomes(partCount, Outcome::NotSure);
        const auto fetchPart = [&](std::size_t p) {
            const Part& part = parts[p];
            outcomes[p] = detail::fetchWithKeys(part.connection, *part.collator, part.statement.get(), shownSql, sort,
                                                asciiKeys, *results[p], keys[p]);
            if (outcomes[p] == Outcome::Done) sorted[p] = keys[p].sorted();
        };
        std::vector<std::future<void>> others;
        others.reserve(partCount - 1);
        for (std::size_t p = 1; p < partCount; ++p)
            others.push_back(platform::startBeside([&fetchPart, p] { fetchPart(p); }));
        fetchPart(0);
        for (std::future<void>& other : others) other.get();

        const auto any = [&outcomes](Outcome outcome) {
            return std::find(outcomes.begin(), outcomes.end(), outcome) != outcomes.end();
        };
        if (any(Outcome::NotSure)) return std::shared_ptr<ResultData>();
        if (any(Outcome::NotAscii)) {
            for (Part& part : parts) sqlite3_reset(part.statement.get());
            continue;
        }
        // A column that holds integers in one part and fractions in another cannot be ordered
        // by these keys; every pair is compared, as a part without numbers agrees with both.
        for (std::size_t p = 0; p < partCount; ++p)
            for (std::size_t q = p + 1; q < partCount; ++q)
                if (!keys[p].agreeWith(keys[q])) return std::shared_ptr<ResultData>();

        // The rows of each part follow those of the parts before it in the first part's result.
        Entries merged = std::move(sorted[0]);
        std::uint32_t shift = static_cast<std::uint32_t>(results[0]->rowCount());
        for (std::size_t p = 1; p < partCount; ++p) {
            for (detail::SortKeys::Entry& entry : sorted[p]) entry.row += shift;
            shift += static_cast<std::uint32_t>(results[p]->rowCount());
            Entries both(merged.size() + sorted[p].size());
            std::merge(merged.begin(), merged.end(), sorted[p].begin(), sorted[p].end(), both.begin(),
                       detail::SortKeys::before);
            merged = std::move(both);
            Entries().swap(sorted[p]);
        }
        std::vector<std::uint32_t> order(merged.size());
        for (std::size_t i = 0; i < merged.size(); ++i) order[i] = merged[i].row;
        // The keys and their entries go before the rows of the parts are put together.
        Entries().swap(merged);
        keys.clear();
        std::shared_ptr<ResultData> result = results[0];
        for (std::size_t p = 1; p < partCount; ++p) {
            result->appendRows(*results[p]);
            results[p].reset();  // each part's rows go as soon as they are copied
        }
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
