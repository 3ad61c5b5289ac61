// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xp11/region_resolver.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "platform/text_file.h"
#include "platform/paths.h"
#include "xplane/xp11/words.h"

namespace kolmar::xp11 {

namespace {

// Calls `line` with each line of `text` from its third on (the header is "I" and the version
// line), up to the terminator "99".
template <class LineFunction>
void forEachRow(std::string_view text, LineFunction line) {
    std::size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view current = text.substr(pos, end - pos);
        pos = end + 1;
        if (++number <= 2) continue;
        const auto fields = splitFields(current);
        if (fields.empty()) continue;
        if (fields.size() == 1 && fields[0] == "99") break;
        line(current, fields);
    }
}

std::optional<ObjectKind> kindOfRow(const NavaidRow& row) {
    switch (row.code) {
        case 2: return ObjectKind::Ndb;
        case 3: return ObjectKind::Vor;
        case 12:
        case 13: return row.airport.empty() ? std::optional(ObjectKind::Dme) : std::nullopt;
        default: return std::nullopt;
    }
}

std::string runwayKey(std::string_view airport, std::string_view runway) {
    return std::string(airport) + ' ' + std::string(runway);
}

}  // namespace

std::string RegionResolver::identKey(ObjectKind kind, std::string_view ident) {
    std::string key(1, static_cast<char>('0' + static_cast<int>(kind)));
    key += ident;
    return key;
}

void RegionResolver::add(std::optional<ObjectKind> kind, std::string_view ident, double latitude, double longitude,
                         std::string_view terminal, std::string_view region, std::string_view fixType) {
    if (!(latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180)) return;  // NaN too
    const std::size_t index = objects_.size();
    objects_.push_back({latitude, longitude, std::string(terminal), std::string(region), std::string(fixType)});
    if (kind) byIdent_[identKey(*kind, ident)].push_back(index);
    near_.add(latitude, longitude, index);
}

std::size_t RegionResolver::addFixFile(std::string_view text) {
    std::size_t passedOver = 0;
    forEachRow(text, [&](std::string_view, const std::vector<std::string_view>& f) {
        if (f.size() < 5) return;
        const auto latitude = decimalField(f[0]);
        const auto longitude = decimalField(f[1]);
        if (!latitude || !longitude) return;
        if (!(*latitude >= -90 && *latitude <= 90 && *longitude >= -180 && *longitude <= 180) ||
            std::any_of(f.begin(), f.end(), hasControlCharacter)) {
            ++passedOver;
            return;
        }
        add(ObjectKind::Fix, f[2], *latitude, *longitude, f[3], f[4], f.size() > 5 ? f[5] : std::string_view());
    });
    return passedOver;
}

std::size_t RegionResolver::addNavaidFile(std::string_view text) {
    const int version = fileVersion(text.substr(0, 4096));
    if (version < 1100) return 0;  // the old layouts carry no regions
    std::size_t passedOver = 0;
    forEachRow(text, [&](std::string_view line, const std::vector<std::string_view>&) {
        RowFault fault;
        const auto row = parseNavaidRow(line, version, &fault);
        if (fault != RowFault::None) ++passedOver;
        if (!row || row->region.empty()) return;
        add(kindOfRow(*row), row->ident, row->latitude, row->longitude, row->terminal, row->region);
        if (row->code == 3 && row->latitude >= -90 && row->latitude <= 90) {
            vors_.add(row->latitude, row->longitude, variations_.size());
            variations_.push_back(row->figure);
        }
    });
    return passedOver;
}

void RegionResolver::addRunwayRegions(std::string_view navaidText) {
    const int version = fileVersion(navaidText.substr(0, 4096));
    if (version < 1100) return;
    forEachRow(navaidText, [&](std::string_view line, const std::vector<std::string_view>&) {
        const auto row = parseNavaidRow(line, version);
        if (row && !row->runway.empty() && !row->region.empty())
            runwayRegions_.emplace(runwayKey(row->airport, row->runway), row->region);
    });
}

// The airports of an apt.dat, line by line. An airport begins with row 1 (land), 16 (seaplane
// base) or 17 (heliport), whose fifth field is its ident; row 1302 gives its metadata, among
// them icao_code and region_code. An airport already known keeps its region.
class RegionResolver::AirportLines {
public:
    explicit AirportLines(std::unordered_map<std::string, std::string>& regions) : regions_(regions) {}
    // Regions passed over for a control character in them.
    std::size_t passedOver = 0;
    ~AirportLines() { flush(); }

    void line(std::string_view line) {
        // Only header and metadata rows matter; most rows of a large apt.dat are passed over
        // without being split.
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos) return;
        const std::string_view rest = line.substr(start);
        const bool header = rest.starts_with("1 ") || rest.starts_with("16 ") || rest.starts_with("17 ") ||
                            rest.starts_with("1\t") || rest.starts_with("16\t") || rest.starts_with("17\t");
        if (!header && !rest.starts_with("1302")) return;
        const auto f = splitFields(rest);
        if (header && f.size() >= 5) {
            flush();
            ident_ = std::string(f[4]);
        } else if (f.size() >= 3 && f[0] == "1302" && f[1] == "region_code") {
            if (hasControlCharacter(f[2]))
                ++passedOver;
            else
                region_ = std::string(f[2]);
        } else if (f.size() >= 3 && f[0] == "1302" && f[1] == "icao_code") {
            icao_ = std::string(f[2]);
        }
    }

private:
    void flush() {
        const std::string& key = icao_.empty() ? ident_ : icao_;
        if (!key.empty() && !region_.empty()) regions_.emplace(key, region_);
        ident_.clear();
        icao_.clear();
        region_.clear();
    }

    std::unordered_map<std::string, std::string>& regions_;
    std::string ident_, icao_, region_;
};

void RegionResolver::addAirportFile(std::string_view text) {
    AirportLines airports(airportRegions_);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        airports.line(text.substr(pos, end - pos));
        pos = end + 1;
    }
}

std::size_t RegionResolver::readAirportFile(const std::string& ansiPath) {
    // An apt.dat of the whole world is hundreds of megabytes: it is read line by line.
    platform::TextLineReader in(ansiPath);
    AirportLines airports(airportRegions_);
    for (std::string line; in.readLine(line);) airports.line(line);
    return airports.passedOver;
}

const RegionResolver::Object* RegionResolver::nearest(double latitude, double longitude) const {
    const auto index = near_.nearest(latitude, longitude);
    return index ? &objects_[*index] : nullptr;
}

double RegionResolver::variationNear(double latitude, double longitude) const {
    const auto index = vors_.nearest(latitude, longitude);
    return index ? variations_[*index] : 0.0;
}

std::optional<Placement> RegionResolver::place(ObjectKind kind, std::string_view ident, double latitude,
                                               double longitude) const {
    const auto candidates = byIdent_.find(identKey(kind, ident));
    if (candidates != byIdent_.end()) {
        const Object* best = nullptr;
        double bestKm = kSameObjectKm;
        for (std::size_t index : candidates->second) {
            const Object& object = objects_[index];
            if (beyondByLatitude(latitude, object.latitude, bestKm)) continue;
            const double km = distanceKm(latitude, longitude, object.latitude, object.longitude);
            if (km <= bestKm) {
                bestKm = km;
                best = &object;
            }
        }
        if (best) return Placement{best->terminal, best->region, true, kind == ObjectKind::Fix ? best->fixType : ""};
    }
    const Object* near = nearest(latitude, longitude);
    if (!near) return std::nullopt;
    return Placement{"ENRT", near->region, false, {}};
}

std::optional<std::string> RegionResolver::airportRegion(std::string_view airport) const {
    const auto found = airportRegions_.find(std::string(airport));
    if (found == airportRegions_.end()) return std::nullopt;
    return found->second;
}

std::optional<Placement> RegionResolver::placeIlsPart(std::string_view airport, std::string_view runway,
                                                      double latitude, double longitude) const {
    const auto byRunway = runwayRegions_.find(runwayKey(airport, runway));
    if (byRunway != runwayRegions_.end()) return Placement{std::string(airport), byRunway->second, true, {}};
    if (const auto region = airportRegion(airport)) return Placement{std::string(airport), *region, true, {}};
    const Object* near = nearest(latitude, longitude);
    if (!near) return std::nullopt;
    return Placement{std::string(airport), near->region, false, {}};
}

}  // namespace kolmar::xp11
