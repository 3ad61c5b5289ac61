// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/fetch_in_parts.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <set>

#include "jet/store/held_rows.h"
#include "platform/error.h"
#include "platform/parallel_work.h"
#include "platform/side_by_side.h"

namespace kolmar::jet::detail {

namespace {

using platform::equalsIgnoringCase;
using Outcome = SortKeys::Outcome;
using Entries = std::vector<SortKeys::Entry>;

// Fewer rows than this in the table walked first are fetched in one go.
constexpr std::size_t kRowsWorthParts = 1000;

// A large fetch is split into at most this many parts (no more than the machine's cores).
constexpr std::size_t kMostParts = 4;

// One part of the fetch: the first on the store's connection, every other one on a connection
// of its own, with a copy of the collator and the statement's tables.
struct Part {
    std::unique_ptr<platform::TextCollator> ownCollator;
    Connection ownConnection;
    sqlite3* connection = nullptr;
    const platform::TextCollator* collator = nullptr;
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement{nullptr, sqlite3_finalize};
};

// The table of the statement's EngineOrder form that SQLite walks in its outermost loop.
const TableReference* firstWalkedTable(sqlite3* db, const SelectPlan& plan) {
    sqlite3_stmt* explain = WorkingStore::tryPrepare(db, "EXPLAIN QUERY PLAN " + plan.engineOrder->sql);
    if (!explain) return nullptr;
    StatementGuard guard{explain};
    while (sqlite3_step(explain) == SQLITE_ROW) {
        const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(explain, 3));
        std::string_view step(detail ? detail : "");
        for (std::string_view verb : {"SCAN ", "SEARCH "}) {
            if (step.substr(0, verb.size()) != verb) continue;
            step.remove_prefix(verb.size());
            const std::string_view name = step.substr(0, step.find(' '));
            for (const TableReference& reference : plan.tables)
                if (equalsIgnoringCase(reference.alias, name)) return &reference;
            return nullptr;
        }
    }
    return nullptr;
}

bool bindRange(sqlite3_stmt* statement, sqlite3_int64 first, sqlite3_int64 last) {
    const int firstSlot = sqlite3_bind_parameter_index(statement, EngineOrder::kFirstRow);
    const int lastSlot = sqlite3_bind_parameter_index(statement, EngineOrder::kLastRow);
    return firstSlot > 0 && lastSlot > 0 && sqlite3_bind_int64(statement, firstSlot, first) == SQLITE_OK &&
           sqlite3_bind_int64(statement, lastSlot, last) == SQLITE_OK;
}

// Opens the connections of the parts after the first, each with the held tables the query
// names; false when one cannot be made or a table is not held.
bool openPartConnections(WorkingStore& store, const SelectPlan& plan, std::vector<Part>& parts) {
    for (std::size_t p = 1; p < parts.size(); ++p) {
        Part& part = parts[p];
        try {
            part.ownCollator = store.collator().copy();
            part.ownConnection = openStoreConnection(*part.ownCollator, store.held());
        } catch (const Error&) {
            return false;
        }
        part.connection = part.ownConnection.get();
        part.collator = part.ownCollator.get();
        std::set<std::string> created;
        for (const TableReference& reference : plan.tables) {
            const std::shared_ptr<const HeldRows> rows = store.held().find(reference.table);
            if (!rows) return false;
            if (!created.insert(lowerCase(rows->name())).second) continue;
            const std::string create = HeldTables::createStatement(rows->name());
            if (sqlite3_exec(part.connection, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        }
    }
    return true;
}

// Prepares the ranged statement on every part: part p takes the rows of the walked table after
// the first rowCount * p / partCount. False when a part cannot prepare or bind it.
bool preparePartStatements(std::vector<Part>& parts, const std::string& sql, std::size_t walkedRows) {
    const auto rowCount = static_cast<sqlite3_int64>(walkedRows);
    const auto parts64 = static_cast<sqlite3_int64>(parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        Part& part = parts[p];
        part.statement.reset(WorkingStore::tryPrepare(part.connection, sql));
        if (!part.statement ||
            sqlite3_column_count(part.statement.get()) != sqlite3_column_count(parts[0].statement.get()))
            return false;
        const auto p64 = static_cast<sqlite3_int64>(p);
        if (!bindRange(part.statement.get(), rowCount * p64 / parts64 + 1, rowCount * (p64 + 1) / parts64))
            return false;
    }
    return true;
}

// The rows of every part with their keys, and each part's entries sorted by them.
struct FetchedParts {
    std::vector<std::shared_ptr<ResultData>> results;
    std::vector<SortKeys> keys;
    std::vector<Entries> sorted;
    std::vector<Outcome> outcomes;

    bool any(Outcome outcome) const {
        return std::find(outcomes.begin(), outcomes.end(), outcome) != outcomes.end();
    }
    // A column that holds integers in one part and fractions in another cannot be ordered by
    // these keys; every pair is compared, as a part without numbers agrees with both.
    bool keysAgree() const {
        for (std::size_t p = 0; p < keys.size(); ++p)
            for (std::size_t q = p + 1; q < keys.size(); ++q)
                if (!keys[p].agreeWith(keys[q])) return false;
        return true;
    }
};

// Each part fetches its rows and sorts them by their keys, the first here, the others beside.
FetchedParts fetchParts(const std::vector<Part>& parts, std::string_view shownSql, const SortColumns& sort,
                        const std::vector<std::string>& names, bool asciiKeys) {
    const std::size_t partCount = parts.size();
    FetchedParts fetched;
    for (std::size_t p = 0; p < partCount; ++p) {
        fetched.results.push_back(std::make_shared<ResultData>(names));
        fetched.keys.emplace_back(sort.sources.size());
    }
    fetched.sorted.resize(partCount);
    fetched.outcomes.assign(partCount, Outcome::NotSure);
    const auto fetchPart = [&](std::size_t p) {
        const Part& part = parts[p];
        fetched.outcomes[p] = fetchWithKeys(part.connection, *part.collator, part.statement.get(), shownSql, sort,
                                            asciiKeys, *fetched.results[p], fetched.keys[p]);
        if (fetched.outcomes[p] == Outcome::Done) fetched.sorted[p] = fetched.keys[p].sorted();
    };
    std::vector<std::future<void>> others;
    others.reserve(partCount - 1);
    for (std::size_t p = 1; p < partCount; ++p)
        others.push_back(platform::startBeside([&fetchPart, p] { fetchPart(p); }));
    fetchPart(0);
    for (std::future<void>& other : others) other.get();
    return fetched;
}

// The sorted parts merged: the rows of each part follow those of the parts before it in the
// first part's result, which then takes the order of all keys.
std::shared_ptr<ResultData> mergeParts(FetchedParts& fetched) {
    std::vector<std::shared_ptr<ResultData>>& results = fetched.results;
    std::vector<Entries>& sorted = fetched.sorted;
    const std::size_t partCount = results.size();
    Entries merged = std::move(sorted[0]);
    std::uint32_t shift = static_cast<std::uint32_t>(results[0]->rowCount());
    for (std::size_t p = 1; p < partCount; ++p) {
        for (SortKeys::Entry& entry : sorted[p]) entry.row += shift;
        shift += static_cast<std::uint32_t>(results[p]->rowCount());
        Entries both(merged.size() + sorted[p].size());
        std::merge(merged.begin(), merged.end(), sorted[p].begin(), sorted[p].end(), both.begin(), SortKeys::before);
        merged = std::move(both);
        Entries().swap(sorted[p]);
    }
    std::vector<std::uint32_t> order(merged.size());
    for (std::size_t i = 0; i < merged.size(); ++i) order[i] = merged[i].row;
    // The keys and their entries go before the rows of the parts are put together.
    Entries().swap(merged);
    fetched.keys.clear();
    std::shared_ptr<ResultData> result = results[0];
    for (std::size_t p = 1; p < partCount; ++p) {
        result->appendRows(*results[p]);
        results[p].reset();  // each part's rows go as soon as they are copied
    }
    result->reorder(std::move(order));
    return result;
}

}  // namespace

std::optional<std::shared_ptr<ResultData>> fetchInParts(WorkingStore& store, const SelectPlan& plan,
                                                        std::string_view shownSql, const SortColumns& sort,
                                                        const std::vector<std::string>& names) {
    const std::size_t partCount = std::min<std::size_t>(kMostParts, platform::machineCores());
    if (plan.engineOrder->rangedPrefix.empty() || partCount < 2 || !sqlite3_threadsafe()) return std::nullopt;
    const TableReference* walked = firstWalkedTable(store.db(), plan);
    if (!walked) return std::nullopt;
    const std::shared_ptr<const HeldRows> walkedRows = store.held().find(walked->table);
    if (!walkedRows || walkedRows->rowCount() < kRowsWorthParts) return std::nullopt;

    std::vector<Part> parts(partCount);
    parts[0].connection = store.db();
    parts[0].collator = &store.collator();
    if (!openPartConnections(store, plan, parts) ||
        !preparePartStatements(parts, plan.engineOrder->rangedSql(walked->alias), walkedRows->rowCount()))
        return std::nullopt;

    for (bool asciiKeys : {store.collator().hasAsciiSortKeys(), false}) {
        FetchedParts fetched = fetchParts(parts, shownSql, sort, names, asciiKeys);
        if (fetched.any(Outcome::NotSure)) return std::shared_ptr<ResultData>();
        if (fetched.any(Outcome::NotAscii)) {
            for (Part& part : parts) sqlite3_reset(part.statement.get());
            continue;
        }
        if (!fetched.keysAgree()) return std::shared_ptr<ResultData>();
        return mergeParts(fetched);
    }
    return std::shared_ptr<ResultData>();
}

}  // namespace kolmar::jet::detail
