// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one reader of the old navaid file, the X-Plane file a run replaces, in any of its
// layouts (810, 1100, 1150, 1200): markers, the positions of the parts of each ILS into
// `iloc`, `igs`, `idme`, and the slaved variations of its VORs. What it takes, and how it cuts
// a line into words, follows the rules of the run that reads it.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "navdata/conversion_state.h"
#include "navdata/navaid_row.h"
#include "navdata/runway_records.h"

namespace kolmar::navdata {

enum class OldNavaidRules {
    // The classic run's, for its copy "earth_nav.ori", whatever its layout: a line ends at
    // LF, CR LF or a CR alone and carries words in its first 255 characters; only the blank
    // separates words (a tab is part of one); a number that does not convert gives 0. Rows
    // are taken from the first localizer line (row code 4 or 5) to the first row code 13, the
    // last line of the file never; an ILS DME is a row 12 whose word 11 is "DME-ILS"; markers
    // (7, 8, 9) become records of `navxp`. VORs are taken wherever they stand.
    Classic,
    // The newer layouts' run: the columns by the file's version; blanks and tabs separate
    // words; a row whose numbers do not convert, or that holds a control character, is no
    // row. Every row up to the "99" line is taken; markers and the path points of an approach
    // (14, 15, 16) are carried over to be written again; an ILS DME that names no runway takes
    // the runway of its airport's localizer of the same ident.
    ByVersion,
};

// A row of the old navaid file written again (markers, approach path points).
struct CarriedRow {
    int code = 0;
    std::string text;  // the row as read, for an old file of 1100 or later
    NavaidRow row;     // the row, for an old 810 file, whose rows are written anew
    bool rewrite = false;
};

// What a reading by the newer layouts' rules finds besides the working tables.
struct OldNavaidFindings {
    std::string text;  // the whole file, each line ended by LF, for what else reads it
    std::vector<CarriedRow> carried;
    std::unordered_map<std::string, std::string> localizerIdents;  // airport + " " + runway
    RunwayRecords<int> magneticCourses;  // from 1150 on: airport + " " + runway, ident
};

// Reads the run's old navaid file (ConversionState::originalNavaidFile()) by `rules`, into
// tables emptied first. Rows with a number outside its range (and, by the newer rules, with
// a control character) are passed over and counted in a warning; a file without a localizer
// line is named in a warning. A file that cannot be read raises the error naming it.
OldNavaidFindings readOldNavaidFile(ConversionState& state, OldNavaidRules rules);

// The classic run's reading of "earth_nav.ori".
void readExistingNavaids(ConversionState& state);

// Empties the tables the old navaid file is read into (`navxp`, `iloc`, `igs`, `idme`) and the
// slaved variations of its VORs, so that a reading starts from nothing.
void clearExistingNavaidTables(ConversionState& state);

// The warning for rows of an X-Plane file `file` (a path in the file system's spelling)
// passed over for a number outside its range or a control character; empty for none.
std::string passedOverWarning(const std::string& file, std::size_t rows);

}  // namespace kolmar::navdata
