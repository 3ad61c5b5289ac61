// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run in the X-Plane 11/12 layouts keeps beside the working tables: the layout and
// its folder, the resolver of regions and terminal areas, the rows of the old navaid file
// carried over, the airway segments, what every waypoint became in the written files, and
// the count of rows left out because they could not be resolved.

#include <cstddef>
#include <cstdint>
#include <future>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "navdata/airway_groups.h"
#include "navdata/existing_navaid_reader.h"
#include "navdata/runway_records.h"
#include "xplane/xp11/output_layout.h"
#include "xplane/xp11/region_resolver.h"

namespace kolmar::xp11 {

using navdata::SegmentEnds;
using navdata::SegmentEndsHash;
using navdata::WaypointPlace;
using navdata::WaypointPlaceHash;

// The airways of each level between two waypoints, in the order met, each airway once: the
// legs of every group with these ends, in either direction.
struct SegmentAirways {
    SegmentEnds ends;
    std::vector<std::string> low, high;
};

// What an airway end names in the written files: ident, region and type (11 fix, 2 NDB, 3 VOR).
struct EndReference {
    std::string ident;
    std::string region;
    int type = 11;
};

// An en-route VOR or NDB of the written navaid file.
struct WrittenNavaid {
    double latitude = 0;
    double longitude = 0;
    std::uint32_t object = 0;  // in LayoutRun::objects
};

// One row of the navaid file to be written, in row code order.
struct NavaidOutputRow {
    int code = 0;
    std::string text;
};

// The object of a written fix that no airway end has named yet.
inline constexpr std::uint32_t kNoObject = 0xFFFFFFFF;

// What a run left out because it could not be resolved, and the fixes it made for airway
// ends that no fix or navaid of their ident lay near (not left out, but guessed).
struct UnresolvedCounts {
    std::size_t fixes = 0;
    std::size_t navaids = 0;
    std::size_t segments = 0;
    std::size_t madeFixes = 0;
    std::size_t total() const { return fixes + navaids + segments; }
};

struct LayoutRun {
    OutputLayout layout;
    std::string oldNavaidFile;  // the file copied to earth_nav.ori (ANSI)
    RegionResolver resolver;   // complete once waitForDefaultData() has returned

    std::vector<navdata::CarriedRow> carried;
    std::unordered_map<std::string, std::string> localizerIdents;    // airport + " " + runway, old file
    navdata::RunwayRecords<int> magneticCourses;  // of the old file's localizers: airport + " " + runway, ident
    std::vector<SegmentAirways> segments;
    std::unordered_map<SegmentEnds, std::size_t, SegmentEndsHash> segmentIndex;
    std::unordered_set<WaypointPlace, WaypointPlaceHash> airwayEnds;    // waypoints that airways join
    std::vector<NavaidOutputRow> navaidRows;                            // made before the fixes
    std::unordered_map<std::string, std::vector<WrittenNavaid>> navaidsByIdent;
    // The fixes and navaids written that an airway may name, and what each waypoint that an
    // airway joins became (none when it is nothing an airway may name).
    std::vector<EndReference> objects;
    std::unordered_map<WaypointPlace, std::uint32_t, WaypointPlaceHash> ends;
    UnresolvedCounts unresolved;
    // What the loading of the default data passed over, as warnings of the run.
    std::vector<std::string> defaultDataWarnings;
    // One line for each row left out and each fix made for an airway end, with the reason,
    // in the order met (navaids, fixes, airway segments).
    std::vector<std::string> leftOut;
    // Those lines of airway legs whose name would not stand as one field, noted as the airways
    // are read and listed with the segments.
    std::vector<std::string> namesLeftOut;
    bool complete = false;  // the three files are written
    // The loading of the default data into the resolver and the warnings above. Last, so that
    // a run dropped while it loads (a run that failed early) waits for it before anything it
    // writes into is gone.
    std::future<void> loading;
};

// The old navaid file of a run in the newer layouts: "Custom Data/earth_nav.dat" when it
// exists and was not written by this program, else the default data's.
std::string oldNavaidFile(const OutputLayout& layout, const std::string& defaultDataFolder);

// True when the navaid file's version line is this program's.
bool writtenByThisProgram(const std::string& ansiPath);

// Starts loading X-Plane's default data (earth_fix.dat, earth_nav.dat of `defaultDataFolder`,
// and the apt.dat files of the X-Plane folder that exist) into the resolver, beside the first
// passes, which do not need it.
void startLoadingDefaultData(LayoutRun& run, const std::string& defaultDataFolder);
// Waits until the default data is loaded; raises the error that the loading met.
void waitForDefaultData(LayoutRun& run);

}  // namespace kolmar::xp11
