// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The in-memory SQLite connections of the working store: text compared by the database's
// collation "JET", the tables of the file read in place through the held-table module, and
// the temporary tables of sorts and joins kept in memory.

#include <memory>

struct sqlite3;

namespace kolmar::platform {
class TextCollator;
}

namespace kolmar::jet::detail {

class HeldTables;

struct ConnectionCloser {
    void operator()(sqlite3* db) const;
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Opens a connection used from one thread at a time; `collator` (used by that thread only)
// and `held` must outlive it. Raises an error when SQLite cannot make one.
Connection openStoreConnection(const platform::TextCollator& collator, HeldTables& held);

}  // namespace kolmar::jet::detail
