// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the database engine's tests.

#include <string>

#include "navdata/navigation_database.h"
#include "jet/store/database.h"
#include "jet/store/dataset.h"
#include "jet/format/value.h"

namespace kolmar::jet::test {

// The region fixture's nd.mdb (tests/fixtures/region, made by an independent Jet library).
std::string regionDatabase();

// The program's own queries and commands (their SQL as the conversion sends it), so that the
// engine's tests run them rather than copies of their text.
const navdata::NavigationDatabase& programStatements();

// The connection text the program builds for a database file.
std::string connectionTextFor(const std::string& file);

// Opens `database` on `file` with the empty login.
void openFile(Database& database, const std::string& file);

// A value for messages: NULL, 42, 1.5 (17 digits), 'text'.
std::string show(const Value& value);

// Equal kinds and equal contents; doubles compare by their bits.
bool sameValue(const Value& a, const Value& b);

// The lines of a query joined as the program sends them (each followed by CR LF).
std::string crlfText(const std::vector<std::string>& lines);

}  // namespace kolmar::jet::test
