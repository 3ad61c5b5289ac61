// SPDX-License-Identifier: GPL-3.0-or-later
#include "xp11/fix_file.h"

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "data/checked_values.h"
#include "data/xplane_file.h"
#include "data/xplane_text.h"
#include "xp11/file_header.h"
#include "xp11/navaid_file.h"
#include "xp11/stretches.h"
#include "xp11/words.h"

namespace kolmar::xp11 {

namespace {

// Caption of the progress panel, in the ANSI code page (Windows-1250): "Přenos FIX".
constexpr const char* kFixCaption = "P\xF8"
                                    "enos FIX";

// A waypoint within this distance of a VOR or NDB of the same ident is that navaid, and
// within this distance of a fix of the same ident, region and terminal area that fix.
constexpr double kSameNavaidKm = 1.0;

// ARINC 424 waypoint types (field 5.42, its three columns as the bytes of a little-endian
// number) for a waypoint the default data does not know: "R" named intersection for a
// five-letter name, else "W" RNAV waypoint.
constexpr const char* kNamedIntersection = "2105426";
constexpr const char* kRnavWaypoint = "2105431";

bool fiveLetters(const std::string& ident) {
    if (ident.size() != 5) return false;
    for (char c : ident)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

struct NavaidPosition {
    std::string ident;
    double latitude = 0;
    double longitude = 0;
};

// The navaids of the database by ID.
std::unordered_map<long long, NavaidPosition> navaidsById(jet::Table& nav) {
    std::unordered_map<long long, NavaidPosition> byId;
    const int id = nav.fieldIndex("ID");
    const int ident = nav.fieldIndex("Ident");
    const int latitude = nav.fieldIndex("Latitude");
    const int longitude = nav.fieldIndex("Longtitude");
    const std::size_t rows = static_cast<std::size_t>(nav.recordCount());
    for (std::size_t row = 0; row < rows; ++row)
        byId.emplace(data::idAt(nav, row, id, "Navaids", "ID"),
                     NavaidPosition{nav.textAt(row, ident), nav.doubleAt(row, latitude), nav.doubleAt(row, longitude)});
    return byId;
}

// What a waypoint is, worked out without looking at the other waypoints: the navaid it stands
// for, or the place the default data gives it.
struct Resolved {
    WaypointPlace place;
    std::optional<std::uint32_t> navaid;  // in LayoutRun::objects
    std::optional<Placement> placement;   // a waypoint that ends an airway is en route
    std::string key;                      // ident, terminal area and region of the fix
    std::string line;                     // of the fix file
    bool airwayEnd = false;               // an airway joins it
};

// Places the waypoints of rows `first` to `end` of the query by the default data, and makes
// their lines of the fix file.
void placeWaypoints(const jet::Query& wpq, const LayoutRun& run, std::size_t first, std::size_t end,
                    std::vector<Resolved>& resolved) {
    const int latitudeField = wpq.fieldIndex("Latitude");
    const int longitudeField = wpq.fieldIndex("Longtitude");
    const int identField = wpq.fieldIndex("Ident");
    for (std::size_t row = first; row < end; ++row) {
        Resolved& r = resolved[row];
        r.place = {wpq.textAt(row, identField), wpq.doubleAt(row, latitudeField), wpq.doubleAt(row, longitudeField)};
        r.airwayEnd = run.airwayEnds.count(r.place) > 0;
        // An ident that would not stand as one field of the row is left out.
        if (!isOneField(r.place.ident)) continue;
        r.placement = run.resolver.place(ObjectKind::Fix, r.place.ident, r.place.latitude, r.place.longitude);
        if (!r.placement) continue;
        Placement& placement = *r.placement;
        if (r.airwayEnd) placement.terminal = "ENRT";  // airways join en-route fixes only
        r.key = r.place.ident + ' ' + placement.terminal + ' ' + placement.region;
        r.line = data::CoordinateText(r.place.latitude, data::Axis::Latitude, 8);
        r.line += ' ';
        r.line += data::CoordinateText(r.place.longitude, data::Axis::Longitude, 8);
        r.line += ' ';
        r.line += r.key;
        r.line += ' ';
        r.line += !placement.fixType.empty() ? placement.fixType
                                             : std::string(fiveLetters(r.place.ident) ? kNamedIntersection : kRnavWaypoint);
    }
}

// Finds the written navaid that each waypoint of rows `first` to `end` stands for, if any.
void findNavaids(const jet::Query& wpq, const LayoutRun& run,
                 const std::unordered_map<long long, NavaidPosition>& navaids, std::size_t first, std::size_t end,
                 std::vector<Resolved>& resolved) {
    const int navaidField = wpq.fieldIndex("NavaidID");
    for (std::size_t row = first; row < end; ++row) {
        Resolved& r = resolved[row];
        r.navaid = writtenNavaid(run, r.place.ident, r.place.latitude, r.place.longitude, kSameNavaidKm);
        const std::string navaidId = wpq.textAt(row, navaidField);
        if (r.navaid || navaidId.empty()) continue;
        const auto byId = navaids.find(data::idAt(wpq, row, navaidField, "Waypoints", "NavaidID"));
        if (byId != navaids.end())
            r.navaid =
                writtenNavaid(run, byId->second.ident, byId->second.latitude, byId->second.longitude, kSameNavaidKm);
    }
}

}  // namespace

void writeFixFile(data::ConversionState& state, LayoutRun& run, const std::function<void()>& whilePlacing) {
    jet::Query& wpq = state.db.wpq;
    wpq.open();
    const auto navaids = navaidsById(state.db.Nav);
    const std::size_t rows = static_cast<std::size_t>(wpq.recordCount());
    state.progress->showPass(kFixCaption, wpq.recordCount());
    state.progress->pumpMessages();

    std::vector<Resolved> resolved(rows);
    inStretches(
        rows, [&](std::size_t first, std::size_t end) { placeWaypoints(wpq, run, first, end, resolved); },
        whilePlacing ? whilePlacing : [] {});
    inStretches(rows, [&](std::size_t first, std::size_t end) { findNavaids(wpq, run, navaids, first, end, resolved); });

    // The written fixes by ident, terminal area and region, with their positions and objects.
    std::unordered_map<std::string, std::pair<WaypointPlace, std::uint32_t>> written;
    written.reserve(rows);
    run.ends.reserve(run.airwayEnds.size());
    data::XPlaneFile file(run.layout.folder + "earth_fix.dat");
    writeHeader(file, run.layout.fixVersion, "FixXP1101", state.db.cycleName());

    for (Resolved& r : resolved) {
        state.progress->advance();
        state.progress->pumpMessages();
        const WaypointPlace& place = r.place;
        if (r.navaid) {
            if (r.airwayEnd) run.ends.emplace(place, *r.navaid);
            continue;
        }
        if (!r.placement) {
            ++run.unresolved.fixes;
            continue;
        }
        const auto [fix, added] = written.try_emplace(r.key, place, kNoObject);
        if (added) {
            file.writeLine(r.line);
        } else if (distanceKm(fix->second.first.latitude, fix->second.first.longitude, place.latitude,
                              place.longitude) > kSameNavaidKm) {
            // The database may hold one fix twice, a few metres apart (or the same waypoint
            // twice): it is written once. A fix farther away is another one, which the region
            // cannot tell apart.
            ++run.unresolved.fixes;
            continue;
        }
        if (r.airwayEnd && r.placement->terminal == "ENRT") {
            std::uint32_t& object = fix->second.second;
            if (object == kNoObject) {
                object = static_cast<std::uint32_t>(run.objects.size());
                run.objects.push_back({place.ident, r.placement->region, 11});
            }
            run.ends.emplace(place, object);
        }
    }
    file.finish();
    state.written.push_back(data::WrittenFile{file.path(), file.linesWritten()});
}

}  // namespace kolmar::xp11
