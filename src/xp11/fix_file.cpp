#include "xp11/fix_file.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "data/xplane_file.h"
#include "data/xplane_text.h"
#include "platform/side_by_side.h"
#include "xp11/file_header.h"
#include "xp11/navaid_file.h"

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
        byId.emplace(std::stoll("0" + nav.textAt(row, id)),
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
        r.placement = run.resolver.place(ObjectKind::Fix, r.place.ident, r.place.latitude, r.place.longitude);
        if (!r.placement) continue;
        Placement& placement = *r.placement;
        if (run.airwayEnds.count(r.place)) placement.terminal = "ENRT";  // airways join en-route fixes only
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
        const auto byId = navaids.find(std::atoll(navaidId.c_str()));
        if (byId != navaids.end())
            r.navaid =
                writtenNavaid(run, byId->second.ident, byId->second.latitude, byId->second.longitude, kSameNavaidKm);
    }
}

// From this many waypoints on, they are resolved in stretches side by side.
constexpr std::size_t kWaypointsWorthStretches = 20000;

// Calls `work(first, end)` for stretches of the rows side by side; the calling thread runs
// `meanwhile` (when given) or the first stretch.
template <class Work>
void inStretches(std::size_t rows, const Work& work, const std::function<void()>& meanwhile = {}) {
    const std::size_t stretches =
        rows >= kWaypointsWorthStretches ? std::max(1u, std::min(4u, std::thread::hardware_concurrency())) : 1;
    std::vector<std::future<void>> others;
    for (std::size_t k = meanwhile ? 0 : 1; k < stretches; ++k)
        others.push_back(platform::startBeside([&, k] { work(rows * k / stretches, rows * (k + 1) / stretches); }));
    if (meanwhile)
        meanwhile();
    else
        work(0, rows / stretches);
    for (std::future<void>& other : others) other.get();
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
    run.ends.reserve(run.ends.size() + rows);
    data::XPlaneFile file(run.layout.folder + "earth_fix.dat");
    writeHeader(file, run.layout.fixVersion, "FixXP1101", state.db.cycleName());

    for (Resolved& r : resolved) {
        state.progress->advance();
        state.progress->pumpMessages();
        const WaypointPlace& place = r.place;
        // A waypoint that repeats one before it, ident and position alike, is the same.
        const auto [end, newWaypoint] = run.ends.try_emplace(place, kNoObject);
        if (!newWaypoint) continue;
        if (r.navaid) {
            end->second = *r.navaid;
            continue;
        }
        if (!r.placement) {
            ++run.unresolved.fixes;
            continue;
        }
        const bool enRoute = r.placement->terminal == "ENRT";
        const auto object = static_cast<std::uint32_t>(run.objects.size());
        const auto [fix, added] = written.try_emplace(r.key, place, object);
        if (added) {
            file.writeLine(r.line);
            if (enRoute) {
                run.objects.push_back({place.ident, r.placement->region, 11});
                end->second = object;
            }
            continue;
        }
        // The database may hold one fix twice, a few metres apart: it is written once. A fix
        // farther away is another one, which the region cannot tell apart.
        const WaypointPlace& first = fix->second.first;
        if (distanceKm(first.latitude, first.longitude, place.latitude, place.longitude) > kSameNavaidKm)
            ++run.unresolved.fixes;
        else if (enRoute)
            end->second = fix->second.second;
    }
    file.finish();
    state.written.push_back(data::WrittenFile{file.path(), file.linesWritten()});
}

}  // namespace kolmar::xp11
