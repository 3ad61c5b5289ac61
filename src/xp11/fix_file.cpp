#include "xp11/fix_file.h"

#include <map>
#include <tuple>
#include <unordered_map>

#include "data/xplane_file.h"
#include "data/xplane_text.h"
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

}  // namespace

void writeFixFile(data::ConversionState& state, LayoutRun& run) {
    jet::Query& wpq = state.db.wpq;
    wpq.open();
    const int latitudeField = wpq.fieldIndex("Latitude");
    const int longitudeField = wpq.fieldIndex("Longtitude");
    const int identField = wpq.fieldIndex("Ident");
    const int navaidField = wpq.fieldIndex("NavaidID");
    const auto navaids = navaidsById(state.db.Nav);

    state.progress->showPass(kFixCaption, wpq.recordCount());
    data::XPlaneFile file(run.layout.folder + "earth_fix.dat");
    writeHeader(file, run.layout.fixVersion, "FixXP1101", state.db.cycleName());

    // The written fixes by ident, terminal area and region, with their positions.
    std::map<std::tuple<std::string, std::string, std::string>, WaypointPlace> written;
    std::string line;
    for (wpq.first(); !wpq.eof(); wpq.next()) {
        state.progress->advance();
        state.progress->pumpMessages();
        const WaypointPlace place{wpq.asText(identField), wpq.asDouble(latitudeField), wpq.asDouble(longitudeField)};
        const std::string key = waypointKey(place);
        if (run.ends.count(key)) continue;  // the same waypoint once more

        std::optional<EndReference> navaid = writtenNavaid(run, place.ident, place.latitude, place.longitude, kSameNavaidKm);
        if (!navaid && !wpq.isNull(navaidField)) {
            const auto byId = navaids.find(wpq.asInteger(navaidField));
            if (byId != navaids.end())
                navaid = writtenNavaid(run, byId->second.ident, byId->second.latitude, byId->second.longitude,
                                       kSameNavaidKm);
        }
        if (navaid) {
            run.ends.emplace(key, *navaid);
            continue;
        }

        auto placement = run.resolver.place(ObjectKind::Fix, place.ident, place.latitude, place.longitude);
        if (!placement) {
            ++run.unresolved.fixes;
            continue;
        }
        if (run.airwayEnds.count(key)) placement->terminal = "ENRT";  // airways join en-route fixes only
        const auto [fix, added] = written.try_emplace({place.ident, placement->terminal, placement->region}, place);
        if (!added) {
            // The database may hold one fix twice, a few metres apart: it is written once. A
            // fix farther away is another one, which the region cannot tell apart.
            const WaypointPlace& first = fix->second;
            if (distanceKm(first.latitude, first.longitude, place.latitude, place.longitude) > kSameNavaidKm)
                ++run.unresolved.fixes;
            else if (placement->terminal == "ENRT")
                run.ends.emplace(key, EndReference{place.ident, placement->region, 11});
            continue;
        }
        if (placement->terminal == "ENRT") run.ends.emplace(key, EndReference{place.ident, placement->region, 11});

        line = data::CoordinateText(place.latitude, data::Axis::Latitude, 8);
        line += ' ';
        line += data::CoordinateText(place.longitude, data::Axis::Longitude, 8);
        line += ' ';
        line += place.ident;
        line += ' ';
        line += placement->terminal;
        line += ' ';
        line += placement->region;
        line += ' ';
        line += !placement->fixType.empty() ? placement->fixType
                                            : std::string(fiveLetters(place.ident) ? kNamedIntersection : kRnavWaypoint);
        file.writeLine(line);
    }
    file.finish();
    state.written.push_back(data::WrittenFile{file.path(), file.linesWritten()});
}

}  // namespace kolmar::xp11
