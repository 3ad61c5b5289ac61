// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows the X-Plane 11/12 navaid file lists for the records of the navaids, before they
// get their regions and terminal areas, in the order the file lists them.

#include <string>
#include <vector>

#include "navdata/navaid_records.h"
#include "navdata/navaid_row.h"

namespace kolmar::xp11 {

// One row listed for a record.
struct ListedRow {
    // The file lists its rows by their row code, and within it by these: a row code (that of
    // the classic layout, in which a TACAN is listed among the DMEs), then this name without
    // regard to case. They also name the row in the report of what was left out.
    int order = 0;
    std::string listName;
    // The row as the file writes it, without terminal area and region: the row code of the
    // layout; for a part of an ILS its airport and runway and its kind as the name.
    navdata::NavaidRow values;
    bool ilsPart = false;
};

// The rows of the records (none for a navaid of another kind or a localizer of an unknown
// category), in the file's order; rows that compare equal keep the records' order.
std::vector<ListedRow> listedRows(const navdata::NavaidRecords& records);

}  // namespace kolmar::xp11
