// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records of the navaids as rows of the classic navaid file (810): a row code (`typ`),
// the figure (`flags`) and a name that tells the kind, cut to 40 characters; the parts of an
// ILS named by airport, runway and kind, a glideslope's angle packed into its figure, a
// VOR-DME or VORTAC giving a second row for its DME, a TACAN listed as a DME.

#include "navdata/navaid_records.h"
#include "navdata/work_table.h"

namespace kolmar::classic {

// The rows of `records`, in their order, in a table of the classic navaid file's fields (typ,
// lat, lon, elev, freq, dist, flags, id of 8 and name of 40 characters). A record of a kind or
// category the file has no row code for gives a row without `typ`, which is written as no line.
navdata::WorkTable navaidRowTable(const navdata::NavaidRecords& records);

}  // namespace kolmar::classic
