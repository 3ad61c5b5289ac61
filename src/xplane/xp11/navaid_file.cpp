// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xp11/navaid_file.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "navdata/text_words.h"
#include "platform/parallel_work.h"
#include "xplane/xplane_file.h"
#include "xplane/xplane_text.h"
#include "xplane/xp11/file_header.h"
#include "xplane/xp11/left_out_report.h"
#include "xplane/xp11/navaid_listing.h"
#include "xplane/xp11/words.h"

namespace kolmar::xp11 {

namespace {

// Two rows of the same station kind, ident, region and frequency are one station when they
// lie this near.
constexpr double kSameStationKm = 1.0;

// The service classes of the newer layouts (XP-NAV1150): NDBs 15 locator, 25 low power,
// 50 normal, 75 high power; VORs 25 terminal, 40 low, 130 high, 125 unspecified. The classic
// records carry a range in nautical miles, which falls into the class it reaches.
int ndbClass(int range) { return range <= 15 ? 15 : range <= 25 ? 25 : range <= 50 ? 50 : 75; }
int vorClass(int range) { return range <= 0 ? 125 : range < 40 ? 25 : range < 130 ? 40 : 130; }

std::string rowText(const NavaidRow& v) {
    std::string line = xplane::integerText(v.code, 2);
    line += ' ';
    line += xplane::CoordinateText(v.latitude, xplane::Axis::Latitude, 8);
    line += ' ';
    line += xplane::CoordinateText(v.longitude, xplane::Axis::Longitude, 8);
    line += ' ';
    line += xplane::integerText(v.elevation, 6);
    line += ' ';
    line += xplane::integerText(v.frequency, 5);
    line += ' ';
    line += xplane::integerText(v.range, 3);
    line += ' ';
    line += xplane::fixedPointText(v.figure, 11, 3);
    line += ' ';
    navdata::appendRightFilled(line, v.ident, 4);
    line += ' ';
    navdata::appendRightFilled(line, v.terminal, 4);
    line += ' ';
    line += v.region;
    if (!v.runway.empty()) {
        line += ' ';
        line += v.runway;
    }
    line += ' ';
    line += v.name;
    return line;
}

// The magnetic front course of a localizer: that of the old file's row the localizer took its
// position from (by runway and ident), else the true bearing less the variation of the nearest
// VOR of the default data, in whole degrees.
int magneticCourse(const LayoutRun& run, const std::string& runwayKey, const std::string& ident, double bearing,
                   double latitude, double longitude) {
    if (const int* old = run.magneticCourses.find(runwayKey, ident)) return *old;
    int course = static_cast<int>(std::lround(bearing - run.resolver.variationNear(latitude, longitude))) % 360;
    return course < 0 ? course + 360 : course;
}

// A row of the navaid file made from a record or a carried row, before it is checked against
// the rows made before it.
struct MadeRow {
    enum class Kind { NoLine, Unresolved, Row } kind = Kind::NoLine;
    NavaidRow values;
    std::string text;
    std::string key;  // row code, ident, terminal area, region, runway and frequency
};

// The key by which a row that repeats one before it is found.
std::string rowKey(const NavaidRow& v) {
    return std::to_string(v.code) + ' ' + v.ident + ' ' + v.terminal + ' ' + v.region + ' ' + v.runway + ' ' +
           std::to_string(v.frequency);
}

// A row whose ident, terminal area, region or runway would not stand as one field (a blank
// where the database had a control character, say) is left out.
MadeRow madeRow(const NavaidRow& v) {
    if (!isOneField(v.ident) || !isOneField(v.terminal) || !isOneField(v.region) || !isOneField(v.runway))
        return {MadeRow::Kind::Unresolved, {}, {}, {}};
    return {MadeRow::Kind::Row, v, rowText(v), rowKey(v)};
}

// Makes the row of a listed row: a part of an ILS takes the terminal area and region of its
// runway, a localizer of the newest layout its magnetic course; a navaid takes those of its
// station. Reads the run, changes nothing.
MadeRow rowOfListed(const LayoutRun& run, const ListedRow& listed) {
    const bool newest = run.layout.navVersion >= 1150;
    NavaidRow v = listed.values;
    if (listed.ilsPart) {
        const auto place = run.resolver.placeIlsPart(v.airport, v.runway, v.latitude, v.longitude);
        if (!place || v.airport.empty() || v.runway.empty()) return {MadeRow::Kind::Unresolved, {}, {}, {}};
        v.terminal = place->terminal;
        v.region = place->region;
        if ((v.code == 4 || v.code == 5) && newest) {
            const double bearing = std::fmod(std::fmod(v.figure, 360.0) + 360.0, 360.0);
            v.figure = magneticCourse(run, v.airport + ' ' + v.runway, v.ident, bearing, v.latitude,
                                      v.longitude) * 360.0 + bearing;
        }
        return madeRow(v);
    }
    const ObjectKind kind = v.code == 2 ? ObjectKind::Ndb : v.code == 3 ? ObjectKind::Vor : ObjectKind::Dme;
    const auto place = run.resolver.place(kind, v.ident, v.latitude, v.longitude);
    if (!place) return {MadeRow::Kind::Unresolved, {}, {}, {}};
    v.terminal = v.code == 3 ? "ENRT" : place->terminal;
    v.region = place->region;
    if (newest && v.code == 2) v.range = ndbClass(v.range);
    if (newest && v.code == 3) v.range = vorClass(v.range);
    return madeRow(v);
}

// The listed row as the report of what was left out names it: by the row code and name the
// file lists it by.
NavaidRow reportedRow(const ListedRow& listed) {
    NavaidRow source;
    source.code = listed.order;
    source.latitude = listed.values.latitude;
    source.longitude = listed.values.longitude;
    source.ident = listed.values.ident;
    source.name = listed.listName;
    return source;
}

// Makes the row of a row carried over from the old file; reads the run, changes nothing.
MadeRow rowOfCarried(const LayoutRun& run, const navdata::CarriedRow& carried) {
    if (!carried.rewrite) {
        const auto row = parseNavaidRow(carried.text, 1150);
        if (!row) return {};
        MadeRow made{MadeRow::Kind::Row, {}, carried.text, {}};
        made.values.code = carried.code;
        made.values.latitude = row->latitude;
        made.values.longitude = row->longitude;
        made.key = rowKey(*row);
        return made;
    }
    // A marker of an 810 file names no localizer ("----") and no region.
    const NavaidRow& row = carried.row;
    const auto ident = run.localizerIdents.find(row.airport + ' ' + row.runway);
    const auto place = run.resolver.placeIlsPart(row.airport, row.runway, row.latitude, row.longitude);
    if (ident == run.localizerIdents.end() || !place) return {MadeRow::Kind::Unresolved, {}, {}, {}};
    NavaidRow v = carried.row;
    v.ident = ident->second;
    v.terminal = place->terminal;
    v.region = place->region;
    return madeRow(v);
}

// Takes the made rows in their order: a row that repeats one before it (the same row code,
// ident, terminal area, region, runway and frequency within kSameStationKm) is left out and
// counted, as is one that could not be resolved; every en-route VOR and NDB becomes an object
// an airway may name. Stations of the same ident, region and frequency farther apart are
// different stations, as X-Plane's own data has them (an NDB R in Arica and one in
// Antofagasta, 570 km apart).
class RowCollector {
public:
    explicit RowCollector(LayoutRun& run, std::size_t expected) : run_(run) {
        seen_.reserve(expected);
        rows_.reserve(expected);
    }

    // `source` is the record or carried row the made row comes from.
    void add(MadeRow& made, const NavaidRow& source) {
        if (made.kind == MadeRow::Kind::NoLine) return;
        const NavaidRow& v = made.values;
        if (made.kind == MadeRow::Kind::Unresolved) {
            ++run_.unresolved.navaids;
            run_.leftOut.push_back("navaid row " + std::to_string(source.code) + ' ' + source.ident + " \"" +
                                   source.name + "\" at " + reportPosition(source.latitude, source.longitude) + ": " +
                                   unresolvedReason(source));
            return;
        }
        if (const auto before = repeats(made.key, v)) {
            ++run_.unresolved.navaids;
            run_.leftOut.push_back("navaid row \"" + made.text + "\": repeats the row of its kind, ident, terminal " +
                                   "area, region and frequency at " + reportPosition(before->latitude, before->longitude) +
                                   ", within 1 km");
            return;
        }
        rows_.push_back({v.code, std::move(made.text)});
        if ((v.code == 2 || v.code == 3) && v.terminal == "ENRT") {
            run_.navaidsByIdent[v.ident].push_back(
                {v.latitude, v.longitude, static_cast<std::uint32_t>(run_.objects.size())});
            run_.objects.push_back({v.ident, v.region, v.code});
        }
    }

    void finish() {
        std::stable_sort(rows_.begin(), rows_.end(),
                         [](const NavaidOutputRow& a, const NavaidOutputRow& b) { return a.code < b.code; });
        run_.navaidRows = std::move(rows_);
    }

private:
    struct Position {
        double latitude, longitude;
    };

    // The row of the key taken within kSameStationKm, if any; else the row is noted.
    std::optional<Position> repeats(const std::string& key, const NavaidRow& v) {
        std::vector<Position>& taken = seen_[key];
        for (const Position& other : taken)
            if (distanceKm(other.latitude, other.longitude, v.latitude, v.longitude) <= kSameStationKm) return other;
        taken.push_back({v.latitude, v.longitude});
        return std::nullopt;
    }

    // Why a row could not be made: an ident that would not stand as one field (a blank where
    // the database had a control character); else, without default data nothing gets a
    // region; with it, only a part of an ILS whose name gives no airport and runway, or a
    // marker of an old 810 file whose runway has no localizer there, is not resolved.
    std::string unresolvedReason(const NavaidRow& source) const {
        if (!isOneField(source.ident)) return kIdentSplitsTheRow;
        if (run_.resolver.objectCount() == 0) return kNoDefaultDataRegion;
        if (source.code >= 7 && source.code <= 9 && !source.airport.empty())
            return "a marker of the old navaid file whose runway has no localizer there to name";
        return "a part of an ILS whose name gives no airport and runway";
    }

    LayoutRun& run_;
    std::vector<NavaidOutputRow> rows_;
    std::unordered_map<std::string, std::vector<Position>> seen_;
};

}  // namespace

void makeNavaidRows(navdata::ConversionState& state, LayoutRun& run) {
    const std::vector<ListedRow> listed = listedRows(state.navxp);
    std::vector<MadeRow> made(listed.size());
    platform::inStretches(
        listed.size(),
        [&](std::size_t first, std::size_t end) {
            for (std::size_t i = first; i < end; ++i) made[i] = rowOfListed(run, listed[i]);
        },
        {}, 2);
    RowCollector rows(run, listed.size() + run.carried.size());
    for (std::size_t i = 0; i < made.size(); ++i) rows.add(made[i], reportedRow(listed[i]));
    for (const navdata::CarriedRow& carried : run.carried) {
        MadeRow row = rowOfCarried(run, carried);
        rows.add(row, carried.row);
    }
    rows.finish();
}

void writeNavaidFile(navdata::ConversionState& state, LayoutRun& run) {
    xplane::XPlaneFile file(run.layout.folder + "earth_nav.dat");
    const int version = run.layout.navVersion;
    writeHeader(file, version, version >= 1150 ? "NavXP1150" : "NavXP1100", state.db.cycleName());
    for (const NavaidOutputRow& row : run.navaidRows) file.writeLine(row.text);
    file.finish();
    state.written.push_back(navdata::WrittenFile{file.path(), file.linesWritten()});
}

std::optional<std::uint32_t> writtenNavaid(const LayoutRun& run, std::string_view ident, double latitude,
                                           double longitude, double withinKm) {
    const auto found = run.navaidsByIdent.find(std::string(ident));
    if (found == run.navaidsByIdent.end()) return std::nullopt;
    const WrittenNavaid* best = nullptr;
    double bestKm = withinKm;
    for (const WrittenNavaid& navaid : found->second) {
        if (beyondByLatitude(latitude, navaid.latitude, bestKm)) continue;
        const double km = distanceKm(latitude, longitude, navaid.latitude, navaid.longitude);
        if (km <= bestKm) {
            bestKm = km;
            best = &navaid;
        }
    }
    if (!best) return std::nullopt;
    return best->object;
}

}  // namespace kolmar::xp11
