// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xp11/fix_file.h"

#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "navdata/checked_values.h"
#include "navdata/waypoints.h"
#include "platform/parallel_work.h"
#include "xplane/xplane_file.h"
#include "xplane/xplane_text.h"
#include "xplane/xp11/file_header.h"
#include "xplane/xp11/left_out_report.h"
#include "xplane/xp11/navaid_file.h"
#include "xplane/xp11/words.h"

namespace kolmar::xp11 {

namespace {

// A waypoint within this distance of a VOR or NDB of the same ident is that navaid, and
// within this distance of a fix of the same ident, region and terminal area that fix.
constexpr double kSameNavaidKm = 1.0;

// An airway end within this distance of a fix or navaid of its ident stands for it. Real data
// holds airway ends apart from the fix they join, up to 5 to 6 km off (LANRK 1.15 km, SILVA
// 3.2 km, DUSAN 5.3 km in a world's data), while fixes that share an ident lie tens or
// hundreds of km apart; 10 km takes in the first with room to spare.
constexpr double kAirwayEndKm = 10.0;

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
        byId.emplace(navdata::idAt(nav, row, id, "Navaids", "ID"),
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

// Places the waypoints `first` to `end` of the query by the default data, and makes their
// lines of the fix file.
void placeWaypoints(const navdata::WaypointRows& waypoints, const LayoutRun& run, std::size_t first, std::size_t end,
                    std::vector<Resolved>& resolved) {
    for (std::size_t row = first; row < end; ++row) {
        Resolved& r = resolved[row];
        r.place = waypoints.at(row);
        r.airwayEnd = run.airwayEnds.count(r.place) > 0;
        // An ident that would not stand as one field of the row is left out.
        if (!isOneField(r.place.ident)) continue;
        r.placement = run.resolver.place(ObjectKind::Fix, r.place.ident, r.place.latitude, r.place.longitude);
        if (!r.placement) continue;
        Placement& placement = *r.placement;
        if (r.airwayEnd) placement.terminal = "ENRT";  // airways join en-route fixes only
        r.key = r.place.ident + ' ' + placement.terminal + ' ' + placement.region;
        r.line = xplane::CoordinateText(r.place.latitude, xplane::Axis::Latitude, 8);
        r.line += ' ';
        r.line += xplane::CoordinateText(r.place.longitude, xplane::Axis::Longitude, 8);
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
        const auto byId = navaids.find(navdata::idAt(wpq, row, navaidField, "Waypoints", "NavaidID"));
        if (byId != navaids.end())
            r.navaid =
                writtenNavaid(run, byId->second.ident, byId->second.latitude, byId->second.longitude, kSameNavaidKm);
    }
}

// The fixes written, found by ident, terminal area and region (for the repeats of one fix in
// the database) and, for those en route, by ident (for the airway ends near them). A fix is
// the waypoint it was written for, whose texts outlive this table; the fixes of one key, and
// of one ident, are chained.
class WrittenFixes {
public:
    WrittenFixes(LayoutRun& run, std::size_t rows) : run_(run) {
        byKey_.reserve(rows);
        enRouteByIdent_.reserve(rows);
        fixes_.reserve(rows);
    }

    // Whether a fix of `r`'s key was written within kSameNavaidKm.
    bool repeated(const Resolved& r) const {
        const auto found = byKey_.find(r.key);
        if (found == byKey_.end()) return false;
        for (std::size_t fix = found->second; fix != kNone; fix = fixes_[fix].nextOfKey) {
            const WaypointPlace& other = fixes_[fix].waypoint->place;
            if (distanceKm(other.latitude, other.longitude, r.place.latitude, r.place.longitude) <= kSameNavaidKm)
                return true;
        }
        return false;
    }

    std::size_t add(const Resolved& r) {
        const std::size_t fix = fixes_.size();
        fixes_.push_back({&r, kNoObject, kNone, kNone});
        chain(byKey_, r.key, fix, &Fix::nextOfKey);
        if (r.placement->terminal == "ENRT") chain(enRouteByIdent_, r.place.ident, fix, &Fix::nextOfIdent);
        return fix;
    }

    // The en-route fix of the ident nearest to the position within `withinKm`, with its distance.
    std::optional<std::pair<std::size_t, double>> nearestEnRoute(const WaypointPlace& place, double withinKm) const {
        const auto found = enRouteByIdent_.find(place.ident);
        if (found == enRouteByIdent_.end()) return std::nullopt;
        std::optional<std::pair<std::size_t, double>> best;
        for (std::size_t fix = found->second; fix != kNone; fix = fixes_[fix].nextOfIdent) {
            const WaypointPlace& other = fixes_[fix].waypoint->place;
            if (beyondByLatitude(place.latitude, other.latitude, withinKm)) continue;
            const double km = distanceKm(place.latitude, place.longitude, other.latitude, other.longitude);
            if (km <= withinKm && (!best || km < best->second)) best = std::pair{fix, km};
        }
        return best;
    }

    // The object an airway end names for the fix, made when the first end names it.
    std::uint32_t object(std::size_t fix) {
        Fix& f = fixes_[fix];
        if (f.object == kNoObject) {
            f.object = static_cast<std::uint32_t>(run_.objects.size());
            run_.objects.push_back({f.waypoint->place.ident, f.waypoint->placement->region, 11});
        }
        return f.object;
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Fix {
        const Resolved* waypoint;
        std::uint32_t object;
        std::size_t nextOfKey;    // the fix of the same key written before, or kNone
        std::size_t nextOfIdent;  // likewise of the same ident, en route
    };
    using Chains = std::unordered_map<std::string_view, std::size_t>;  // the last fix of each chain

    void chain(Chains& chains, std::string_view name, std::size_t fix, std::size_t Fix::*next) {
        const auto [found, added] = chains.try_emplace(name, fix);
        if (added) return;
        fixes_[fix].*next = found->second;
        found->second = fix;
    }

    LayoutRun& run_;
    std::vector<Fix> fixes_;
    Chains byKey_;
    Chains enRouteByIdent_;
};

std::string placeText(const WaypointPlace& place) {
    return place.ident + " at " + reportPosition(place.latitude, place.longitude);
}

// The object an airway end names: of the en-route fixes and the navaids of its ident, the one
// nearest to it within kAirwayEndKm; else a fix made for it at its position, which it then
// names (and `writesRow` is set). A fix made where X-Plane's default data knows no fix of the
// ident either takes the region of its surroundings, and is counted.
std::uint32_t endObject(LayoutRun& run, WrittenFixes& written, const Resolved& r, char& writesRow) {
    const auto fix = written.nearestEnRoute(r.place, kAirwayEndKm);
    const auto navaid =
        writtenNavaid(run, r.place.ident, r.place.latitude, r.place.longitude, fix ? fix->second : kAirwayEndKm);
    if (navaid) return *navaid;
    if (fix) return written.object(fix->first);
    writesRow = 1;
    if (!r.placement->matched) {
        ++run.unresolved.madeFixes;
        run.leftOut.push_back("fix " + placeText(r.place) + ": made for an airway end, since no fix, VOR or NDB of " +
                              "its ident lies within 10 km; region " + r.placement->region +
                              " of its surroundings, since X-Plane's default data knows no fix of its ident near it");
    }
    return written.object(written.add(r));
}

// Whether each waypoint is written as a fix, and what each airway end names. First the
// waypoints that end no airway: each is a fix, unless it repeats a fix of its ident, terminal
// area and region within 1 km (the database may hold one fix twice, a few metres apart). Fixes
// of one key farther apart are written each, as X-Plane's own data has them. Then the airway
// ends, which lie up to a few km from the fix they stand for.
std::vector<char> chooseFixes(LayoutRun& run, const std::vector<Resolved>& resolved) {
    const std::size_t rows = resolved.size();
    WrittenFixes written(run, rows);
    std::vector<char> writes(rows, 0);
    run.ends.reserve(run.airwayEnds.size());
    for (bool ends : {false, true}) {
        for (std::size_t row = 0; row < rows; ++row) {
            const Resolved& r = resolved[row];
            if (r.airwayEnd != ends) continue;
            if (r.navaid) {
                if (r.airwayEnd) run.ends.emplace(r.place, *r.navaid);
                continue;
            }
            if (!r.placement) {
                // An ident that would not stand as one field is not placed.
                ++run.unresolved.fixes;
                run.leftOut.push_back("fix " + placeText(r.place) + ": " +
                                      (isOneField(r.place.ident) ? kNoDefaultDataRegion : kIdentSplitsTheRow));
                continue;
            }
            if (!r.airwayEnd) {
                if (!written.repeated(r)) {
                    written.add(r);
                    writes[row] = 1;
                }
                continue;
            }
            if (run.ends.count(r.place)) continue;  // the same waypoint twice
            run.ends.emplace(r.place, endObject(run, written, r, writes[row]));
        }
    }
    return writes;
}

}  // namespace

void writeFixFile(navdata::ConversionState& state, LayoutRun& run, const std::function<void()>& whilePlacing) {
    jet::Query& wpq = state.db.wpq;
    wpq.open();
    const auto navaids = navaidsById(state.db.Nav);
    const std::size_t rows = static_cast<std::size_t>(wpq.recordCount());
    state.progress->showPass(navdata::kFixesCaption, wpq.recordCount());
    state.progress->pumpMessages();

    std::vector<Resolved> resolved(rows);
    const navdata::WaypointRows waypoints(wpq);
    platform::inStretches(
        rows, [&](std::size_t first, std::size_t end) { placeWaypoints(waypoints, run, first, end, resolved); },
        whilePlacing ? whilePlacing : [] {});
    platform::inStretches(
        rows, [&](std::size_t first, std::size_t end) { findNavaids(wpq, run, navaids, first, end, resolved); });
    const std::vector<char> writes = chooseFixes(run, resolved);

    xplane::XPlaneFile file(run.layout.folder + "earth_fix.dat");
    writeHeader(file, run.layout.fixVersion, "FixXP1101", state.db.cycleName());
    for (std::size_t row = 0; row < rows; ++row) {
        state.progress->advance();
        state.progress->pumpMessages();
        if (writes[row]) file.writeLine(resolved[row].line);
    }
    file.finish();
    state.written.push_back(navdata::WrittenFile{file.path(), file.linesWritten()});
}

}  // namespace kolmar::xp11
