// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "navdata/conversion_state.h"
#include "navdata/work_table.h"

namespace kolmar::classic {

// Writes the records of `navxp` as XpPath + "earth_nav.dat", their rows (navaid_rows.h)
// sorted by row code and name; hides the panel.
void writeNavaidFile(navdata::ConversionState& state);

// Writes the rows of the classic navaid file (a table of navaidRowTable()'s fields) sorted by
// row code, then by name without regard to case, rows that compare equal in the order added.
void writeNavaidRows(navdata::ConversionState& state, navdata::WorkTable& rows);

}  // namespace kolmar::classic
