// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The navigation database as the conversion uses it: the connection `ND` and every query,
// table and command, with their SQL lines, and the cycle name.

#include <array>
#include <string>

#include "jet/store/database.h"
#include "jet/store/dataset.h"

namespace kolmar::navdata {

struct NavigationDatabase {
    NavigationDatabase();
    NavigationDatabase(const NavigationDatabase&) = delete;
    NavigationDatabase& operator=(const NavigationDatabase&) = delete;

    jet::Database ND{"ND"};
    jet::Query configq;
    jet::Query wpq;
    jet::Query airway;
    jet::Table Nav;   // table Navaids, with calculated field freqi
    jet::Query ilsq;  // with calculated field freqi
    jet::Table keys;  // ordered by klic
    jet::Command crd;
    jet::Command crm;

    // The `val` of the row `configq` stands on; empty when it has none.
    std::string cycleName() const;

    // Closes every row set and the connection, so that a new run opens them afresh (the
    // login is asked again).
    void close();

private:
    std::array<jet::Dataset*, 6> rowSets();
};

// The connection text for a database folder string (ending with a separator).
std::string connectionText(const std::string& ndPath);

}  // namespace kolmar::navdata
