// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/store_connection.h"

#include <sqlite3.h>

#include <string_view>

#include "jet/store/held_table_module.h"
#include "platform/collation.h"
#include "platform/error.h"

namespace kolmar::jet::detail {

namespace {

// The database's text order, letter case not counting; registered as the collation "JET".
int compareJet(void* collator, int lengthA, const void* a, int lengthB, const void* b) {
    const std::string_view textA(static_cast<const char*>(a), static_cast<std::size_t>(lengthA));
    const std::string_view textB(static_cast<const char*>(b), static_cast<std::size_t>(lengthB));
    int result;
    try {
        result = static_cast<const platform::TextCollator*>(collator)->compareUtf8(textA, textB);
    } catch (...) {
        result = textA.compare(textB);
    }
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

}  // namespace

void ConnectionCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Connection openStoreConnection(const platform::TextCollator& collator, HeldTables& held) {
    // The working store keeps no count of its memory: counting takes a lock on every
    // allocation. (Only possible before SQLite's first use in the process; later it is
    // refused and changes nothing.)
    static const bool withoutMemoryCount = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)withoutMemoryCount;
    const char* failure = "Cannot create the working store of the database engine.";
    sqlite3* opened = nullptr;
    // Used from one thread at a time: SQLite need not lock.
    const int rc =
        sqlite3_open_v2(":memory:", &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection db(opened);
    if (rc != SQLITE_OK) throw Error(failure);
    if (sqlite3_create_collation_v2(db.get(), "JET", SQLITE_UTF8, const_cast<platform::TextCollator*>(&collator),
                                    compareJet, nullptr) != SQLITE_OK ||
        held.registerModule(db.get()) != SQLITE_OK)
        throw Error(failure);
    // The temporary tables of sorts and joins stay in memory like the store itself; in
    // temporary files behind a small page cache, a query of a world-size table reads the
    // same pages again and again.
    if (sqlite3_exec(db.get(), "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Error(failure);
    return db;
}

}  // namespace kolmar::jet::detail
