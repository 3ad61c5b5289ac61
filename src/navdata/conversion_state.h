// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the passes of a conversion share: the navigation database objects, the working
// tables, the three folder strings and the progress panel. The form owns one; each pass
// works on it.

#include <cassert>
#include <cstddef>
#include <string>
#include <vector>

#include "navdata/airway_groups.h"
#include "navdata/navaid_records.h"
#include "navdata/navigation_database.h"
#include "navdata/progress.h"
#include "navdata/vor_variations.h"
#include "navdata/work_table.h"

namespace kolmar::navdata {

// A file a pass has written completely.
struct WrittenFile {
    std::string path;  // in the file system's spelling (platform/paths.h)
    std::size_t lines = 0;
};

struct ConversionState {
    ConversionState();
    ConversionState(const ConversionState&) = delete;
    ConversionState& operator=(const ConversionState&) = delete;

    NavigationDatabase db;

    NavaidRecords navxp;
    WorkTable iloc;
    WorkTable igs;
    WorkTable idme;
    WorkTable air_m;
    // The groups of airway legs whose segments the records of `air_m` stand for, by their
    // field `group` (navdata/airway_groups.h); a run frees them once the airway file is written.
    std::vector<AirwayGroup> airwayGroups;

    // The VORs of the navaid file being replaced, for their magnetic variation.
    VorVariations oldVors;

    // What the run could not do as the user would expect, without failing: one text each
    // (ANSI), naming the file or value concerned. The front ends show them when the run ends.
    std::vector<std::string> warnings;
    // Those of them that concern the safety of the user's own files (nd.mdb changed, but its
    // folder not put on the disk): shown by every front end, even when asked to be quiet.
    std::vector<std::string> dataWarnings;

    // Folder strings, in the file system's spelling (platform/paths.h).
    std::string ExeDir;   // the program's folder, or the folder named with --home; no trailing separator
    std::string DataDir;  // the folder of the folders of originals kept; no trailing separator
    std::string NdPath;  // ends with the separator
    std::string XpPath;  // ends with the separator

    PassProgress* progress = nullptr;  // set by the form (or a test) before any pass runs

    // The progress panel every pass reports to.
    PassProgress& progressPanel() const {
        assert(progress && "a pass runs only once the progress panel is set");
        return *progress;
    }

    std::vector<WrittenFile> written;

    // The old navaid file the run reads: the copy kept of the navaid file it replaces (see
    // data/original_navaid_file.h), or X-Plane's default data itself when the run writes into
    // Custom Data and nothing was there. The run sets it; until then DataDir + separator +
    // "earth_nav.ori".
    std::string oldNavaidFile;
    std::string originalNavaidFile() const;

    // Empties the working tables, the airway segments and the VORs of the old navaid file.
    void emptyWorkTables();
    // Empties what one run fills (besides the above, the files written and the warnings), so
    // that a run never starts from another's records.
    void emptyForRun();
};

}  // namespace kolmar::navdata
