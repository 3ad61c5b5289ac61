// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <numbers>
#include <set>
#include <string_view>

#include "jet/create/jet_writer.h"
#include "platform/ascii_text.h"
#include "platform/error.h"

namespace kolmar::bench {

namespace {

// The counts of a worldwide data cycle; a size factor multiplies them.
constexpr int kClusters = 400;  // terminal areas, each with its fixes, navaids and airports
constexpr int kWaypoints = 150000;
constexpr int kAirways = 8000;
constexpr int kNavaids = 15000;
constexpr int kAirports = 2000;
constexpr double kIlsPerRunwayEnd = 0.62;  // about 4000 ILSes on 6400 runway ends

constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kConsonants = "BCDFGHJKLMNPRSTVWXZ";
constexpr std::string_view kVowels = "AEIOU";

// SplitMix64: the same numbers on every platform and standard library, unlike the
// distributions of <random>.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed ^ 0x6b6f6c6d61726265ULL) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // lo .. hi, both included
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // [0, 1)
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }
    char letter() { return kLetters[static_cast<std::size_t>(below(26))]; }
    char consonant() { return kConsonants[static_cast<std::size_t>(below(static_cast<int>(kConsonants.size())))]; }
    char vowel() { return kVowels[static_cast<std::size_t>(below(5))]; }
    template <class T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }

private:
    std::uint64_t state_;
};

// A coordinate as the database stores one: six decimals mostly, eight now and then.
double databaseCoordinate(Random& random, double value) {
    const double scale = random.chance(0.1) ? 1e8 : 1e6;
    return std::round(value * scale) / scale;
}

struct Cluster {
    double latitude = 0, longitude = 0, radius = 1;
    std::string prefix;           // first letters of its airports' ICAO codes
    std::vector<int> airwayNodes;  // waypoint indices that airways use
};

struct Position {
    double latitude, longitude;
};

Position near(Random& random, double latitude, double longitude, double radius) {
    const double angle = random.unit() * 2 * std::numbers::pi;
    const double distance = radius * std::sqrt(random.unit());
    double lat = std::clamp(latitude + distance * std::sin(angle), -85.0, 85.0);
    double lon = longitude + distance * std::cos(angle) / std::max(0.2, std::cos(lat * std::numbers::pi / 180));
    if (lon >= 180) lon -= 360;
    if (lon < -180) lon += 360;
    return {lat, lon};
}

Position inCluster(Random& random, const Cluster& cluster) {
    return near(random, cluster.latitude, cluster.longitude, cluster.radius);
}

// Place names: syllables, now and then two words, mixed case or an accented letter.
std::string placeName(Random& random) {
    static const std::vector<std::string> syllables = {
        "BRA", "NO", "VA", "LI", "KO", "TER", "MAN", "DOR", "SAN", "TA", "RE", "MI", "LU", "PE",
        "GRA", "STO", "BER", "HAM", "WIL", "TON", "BUR", "ROS", "KAL", "NIK", "OS", "TRA", "VEN",
        "MOR", "LAN", "DE", "SEL", "CHA", "PO", "RIN", "GEN", "HOF", "ZA", "KUR", "BO", "ELL"};
    static const std::vector<std::string> endings = {"", "", "", "", "BURG", "VILLE", "FIELD", "TOWN",
                                                     "HILL", "CITY", "LAKE", "PORT", "STADT", "OVO"};
    auto word = [&] {
        std::string w;
        const int count = random.between(1, 3);
        for (int i = 0; i < count; ++i) w += random.pick(syllables);
        w += random.pick(endings);
        return w;
    };
    std::string name = word();
    if (random.chance(0.15)) name += " " + word();
    if (random.chance(0.02)) {
        while (name.size() < 30) name += " " + word();  // long enough to be cut with its suffix
        name.resize(std::min<std::size_t>(name.size(), 38));
        while (name.back() == ' ') name.pop_back();
    }
    if (random.chance(0.04)) {  // "Leipzig"
        for (std::size_t i = 1; i < name.size(); ++i)
            if (name[i - 1] != ' ') name[i] = platform::lowerCase(name[i]);
    } else if (random.chance(0.01) && name.size() > 2) {
        name.replace(1, 1, random.chance(0.5) ? "\xC3\x9C" : "\xC3\x85");  // Ü, Å in UTF-8
    }
    return name;
}

// The first `count` characters of a UTF-8 text.
std::string firstCharacters(const std::string& utf8, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < utf8.size(); ++end) {
        const bool starts = (static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80;
        if (starts && characters++ == count) break;
    }
    return utf8.substr(0, end);
}

std::string letters(Random& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += random.letter();
    return text;
}

// Five-letter names that can be spoken: CVCVC and its relatives.
std::string fiveLetterName(Random& random) {
    static const std::array<std::string_view, 4> patterns = {"CVCVC", "CVCCV", "VCVCV", "CVVCV"};
    std::string name;
    for (char kind : patterns[static_cast<std::size_t>(random.below(4))])
        name += kind == 'C' ? random.consonant() : random.vowel();
    return name;
}

// The decimal digits of the value read as hexadecimal: 1139000 (113.90 MHz) gives 0x01139000.
std::int32_t bcd(std::int64_t digits) {
    std::uint32_t result = 0;
    for (int shift = 0; digits > 0; shift += 4, digits /= 10)
        result |= static_cast<std::uint32_t>(digits % 10) << shift;
    return static_cast<std::int32_t>(result);
}

// A VOR frequency in 10 kHz: 108.00 to 117.95, below 112 only even tenths (the odd ones are ILS).
int vorFrequency(Random& random) {
    for (;;) {
        const int f = random.between(10800, 11795) / 5 * 5;
        if (f >= 11200 || (f / 10) % 2 == 0) return f;
    }
}

// An ILS frequency in 10 kHz: 108.10 to 111.95, odd tenths.
int ilsFrequency(Random& random) {
    const int tenth = random.between(1081, 1119) | 1;
    return tenth * 10 + (random.chance(0.5) ? 5 : 0);
}

std::string tacanChannel(Random& random) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d%c", random.between(17, 126), random.chance(0.8) ? 'X' : 'Y');
    return text;
}

class Generator {
public:
    explicit Generator(const WorldOptions& options) : random_(options.seed), size_(std::max(1, options.size)) {}

    World run() {
        world_.cycleName = "1310";
        makeClusters();
        makeNavaids();
        makeWaypoints();
        makeAirways();
        makeAirportsRunwaysAndIlses();
        makeNavaidFile();
        return std::move(world_);
    }

private:
    void makeClusters() {
        std::vector<std::string> prefixes;
        for (char a : kLetters)
            for (char b : kLetters) prefixes.push_back(std::string{a, b});
        clusters_.resize(static_cast<std::size_t>(kClusters * size_));
        for (Cluster& cluster : clusters_) {
            cluster.latitude = -55 + random_.unit() * 125;
            cluster.longitude = -180 + random_.unit() * 360;
            cluster.radius = 1 + random_.unit() * 2.5;
            cluster.prefix = random_.pick(prefixes);
        }
    }

    Cluster& randomCluster() { return clusters_[static_cast<std::size_t>(random_.below(static_cast<int>(clusters_.size())))]; }

    void makeNavaids() {
        const int count = kNavaids * size_;
        for (int i = 0; i < count; ++i) {
            Navaid n;
            const int kind = random_.below(100);
            n.type = kind < 43 ? 5 : kind < 51 ? 1 : kind < 57 ? 2 : kind < 60 ? 3 : kind < 87 ? 4 : 9;
            n.ident = letters(random_, n.type == 5 ? random_.between(1, 3) : random_.chance(0.05) ? 2 : 3);
            n.name = placeName(random_);
            n.usage = std::string(1, "HHHHTTTBBL"[random_.below(10)]);
            if (random_.chance(0.01)) n.usage.clear();
            const Cluster& cluster = randomCluster();
            const Position p = random_.chance(0.85) ? inCluster(random_, cluster)
                                                    : near(random_, cluster.latitude, cluster.longitude, 8);
            n.latitude = databaseCoordinate(random_, p.latitude);
            n.longitude = databaseCoordinate(random_, p.longitude);
            n.hasElevation = !random_.chance(0.01);
            n.elevation = random_.chance(0.3) ? 0 : random_.between(0, 6000);
            n.hasVariation = random_.chance(0.3);
            n.variation = std::round((random_.unit() * 40 - 20) * 10) / 10;
            if (n.type == 5) {
                int khz = random_.between(190, 1750);
                const bool half = random_.chance(0.08);
                n.freq = bcd(static_cast<std::int64_t>(khz) * 10000 + (half ? 5000 : 0));
                n.xplaneFrequency = khz;
                n.range = std::array{15, 25, 25, 50, 75}[static_cast<std::size_t>(random_.below(5))];
            } else {
                const int f = vorFrequency(random_);
                n.freq = bcd(static_cast<std::int64_t>(f) * 100);
                n.xplaneFrequency = f;
                n.range = std::array{25, 40, 60, 130}[static_cast<std::size_t>(random_.below(4))];
                if (n.type != 1) n.channel = tacanChannel(random_);
            }
            world_.navaids.push_back(std::move(n));
            navaidCluster_.push_back(static_cast<int>(&cluster - clusters_.data()));
        }
    }

    std::string fixIdent() {
        const int kind = random_.below(100);
        if (kind < 80) return fiveLetterName(random_);
        char text[8];
        if (kind < 88) {  // a fix on a DME arc
            std::snprintf(text, sizeof text, "D%03d%c", random_.between(0, 35) * 10, random_.letter());
        } else if (kind < 92) {  // a latitude-longitude fix
            std::snprintf(text, sizeof text, "%02d%02d%c", random_.between(10, 80), random_.between(0, 99) / 5 * 5,
                          "NESW"[random_.below(4)]);
        } else if (kind < 96) {  // an approach fix named after its runway
            static const std::vector<std::string> kinds = {"CF", "FF", "FI", "RW", "MA", "CI"};
            std::snprintf(text, sizeof text, "%s%02d%s", random_.pick(kinds).c_str(), random_.between(1, 36),
                          random_.chance(0.3) ? (random_.chance(0.5) ? "L" : "R") : "");
        } else {
            return letters(random_, random_.between(2, 4));
        }
        return text;
    }

    void makeWaypoints() {
        // The navaids first, as waypoints collocated with them.
        for (std::size_t i = 0; i < world_.navaids.size(); ++i) {
            const Navaid& n = world_.navaids[i];
            Waypoint w;
            w.ident = n.ident;
            w.collocated = true;
            w.name = firstCharacters(n.name, 30);
            w.latitude = n.latitude;
            w.longitude = n.longitude;
            w.navaid = static_cast<int>(i) + 1;
            world_.waypoints.push_back(std::move(w));
            waypointCluster_.push_back(navaidCluster_[i]);
        }
        // Then the fixes, sorted by ident, with the latest few appended after them unsorted.
        struct Fix {
            Waypoint waypoint;
            int cluster;
        };
        std::vector<Fix> fixes;
        const int count = kWaypoints * size_ - static_cast<int>(world_.navaids.size());
        for (int i = 0; i < count; ++i) {
            Fix fix;
            fix.waypoint.ident = fixIdent();
            Cluster& cluster = randomCluster();
            fix.cluster = static_cast<int>(&cluster - clusters_.data());
            const Position p = random_.chance(0.9) ? inCluster(random_, cluster)
                                                   : near(random_, cluster.latitude, cluster.longitude, 10);
            fix.waypoint.latitude = databaseCoordinate(random_, p.latitude);
            fix.waypoint.longitude = databaseCoordinate(random_, p.longitude);
            fixes.push_back(std::move(fix));
        }
        // A few idents that differ from another only in letter case.
        for (int i = 0; i < 20 * size_; ++i) {
            std::string& ident = fixes[static_cast<std::size_t>(random_.below(count))].waypoint.ident;
            for (char& c : ident)
                if (c >= 'A' && c <= 'Z' && random_.chance(0.5)) c = platform::lowerCase(c);
        }
        const auto sortedEnd = fixes.begin() + static_cast<std::ptrdiff_t>(count * 0.97);
        std::stable_sort(fixes.begin(), sortedEnd,
                         [](const Fix& a, const Fix& b) { return a.waypoint.ident < b.waypoint.ident; });
        for (Fix& fix : fixes) {
            world_.waypoints.push_back(std::move(fix.waypoint));
            waypointCluster_.push_back(fix.cluster);
        }
        // Airways run between five-letter fixes and navaids.
        for (std::size_t i = 0; i < world_.waypoints.size(); ++i) {
            const Waypoint& w = world_.waypoints[i];
            const bool spoken = w.ident.size() == 5 && std::all_of(w.ident.begin(), w.ident.end(),
                                                                   [](char c) { return c >= 'A' && c <= 'Z'; });
            if (w.collocated || spoken)
                clusters_[static_cast<std::size_t>(waypointCluster_[i])].airwayNodes.push_back(static_cast<int>(i));
        }
    }

    // The nearest airway nodes of each node of a cluster.
    std::vector<std::vector<int>> neighbours(const Cluster& cluster) const {
        const std::vector<int>& nodes = cluster.airwayNodes;
        std::vector<std::vector<int>> result(nodes.size());
        std::vector<std::pair<double, int>> distances;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const Waypoint& a = world_.waypoints[static_cast<std::size_t>(nodes[i])];
            distances.clear();
            for (std::size_t j = 0; j < nodes.size(); ++j) {
                if (i == j) continue;
                const Waypoint& b = world_.waypoints[static_cast<std::size_t>(nodes[j])];
                const double dx = (a.longitude - b.longitude) * std::cos(a.latitude * std::numbers::pi / 180);
                const double dy = a.latitude - b.latitude;
                distances.push_back({dx * dx + dy * dy, static_cast<int>(j)});
            }
            const std::size_t k = std::min<std::size_t>(6, distances.size());
            std::partial_sort(distances.begin(), distances.begin() + static_cast<std::ptrdiff_t>(k), distances.end());
            for (std::size_t n = 0; n < k; ++n) result[i].push_back(distances[n].second);
        }
        return result;
    }

    std::string airwayIdent(char level) {
        static const std::vector<std::string> low = {"V", "A", "B", "G", "R", "W", "T", "L", "N", "M"};
        static const std::vector<std::string> high = {"J", "UL", "UN", "UM", "UA", "UG", "UR", "UB", "Q", "Y", "Z"};
        static const std::vector<std::string> both = {"A", "B", "G", "R", "L", "M", "N", "UL", "UM", "UT"};
        const std::string& prefix = random_.pick(level == 'L' ? low : level == 'H' ? high : both);
        return prefix + std::to_string(random_.between(1, prefix.size() == 1 ? 999 : 995));
    }

    void makeAirways() {
        std::vector<std::vector<int>> airwaysOf(clusters_.size());
        const int count = kAirways * size_;
        for (int a = 0; a < count; ++a) airwaysOf[static_cast<std::size_t>(random_.below(static_cast<int>(clusters_.size())))].push_back(a);
        world_.airways.resize(static_cast<std::size_t>(count));
        std::vector<AirwayLeg> legs;
        for (std::size_t c = 0; c < clusters_.size(); ++c) {
            const Cluster& cluster = clusters_[c];
            if (cluster.airwayNodes.size() < 3) {
                for (int a : airwaysOf[c]) world_.airways[static_cast<std::size_t>(a)].ident = airwayIdent('L');
                continue;
            }
            const std::vector<std::vector<int>> next = neighbours(cluster);
            std::vector<std::vector<int>> paths;  // node positions within the cluster
            for (int a : airwaysOf[c]) {
                const char level = "LLLLHHHHBB"[random_.below(10)];
                const bool mixedLevels = random_.chance(0.08);
                const bool bothDirections = random_.chance(0.06);
                world_.airways[static_cast<std::size_t>(a)].ident = airwayIdent(level);
                const int length = random_.between(2, 23);
                std::vector<int> path;
                if (!paths.empty() && random_.chance(0.3)) {
                    // Share a stretch of an airway already laid, in either direction.
                    std::vector<int> along = random_.pick(paths);
                    if (random_.chance(0.5)) std::reverse(along.begin(), along.end());
                    const int start = random_.below(static_cast<int>(along.size()) - 1);
                    const int shared = std::min(random_.between(2, 6), static_cast<int>(along.size()) - start);
                    path.assign(along.begin() + start, along.begin() + start + shared);
                } else {
                    path.push_back(random_.below(static_cast<int>(cluster.airwayNodes.size())));
                }
                while (static_cast<int>(path.size()) <= length) {
                    std::vector<int> candidates;
                    for (int n : next[static_cast<std::size_t>(path.back())])
                        if (std::find(path.begin(), path.end(), n) == path.end()) candidates.push_back(n);
                    if (candidates.empty()) break;
                    path.push_back(random_.pick(candidates));
                }
                if (path.size() < 2) continue;
                for (std::size_t i = 0; i + 1 < path.size(); ++i) {
                    AirwayLeg leg;
                    leg.airway = a + 1;
                    leg.level = mixedLevels ? "LHB"[random_.below(3)] : level;
                    leg.from = cluster.airwayNodes[static_cast<std::size_t>(path[i])] + 1;
                    leg.to = cluster.airwayNodes[static_cast<std::size_t>(path[i + 1])] + 1;
                    legs.push_back(leg);
                    if (bothDirections) {
                        std::swap(leg.from, leg.to);
                        legs.push_back(leg);
                    }
                }
                paths.push_back(std::move(path));
            }
        }
        // Stored as the data cycle stores them: by their first waypoint.
        std::stable_sort(legs.begin(), legs.end(), [](const AirwayLeg& a, const AirwayLeg& b) { return a.from < b.from; });
        world_.legs = std::move(legs);
    }

    static std::string runwayNumber(int heading) {
        int number = static_cast<int>(std::lround(heading / 10.0)) % 36;
        if (number == 0) number = 36;
        char text[4];
        std::snprintf(text, sizeof text, "%02d", number);
        return text;
    }

    void makeAirportsRunwaysAndIlses() {
        std::set<std::string> codes;
        const int count = kAirports * size_;
        for (int a = 0; a < count; ++a) {
            const Cluster& cluster = randomCluster();
            Airport airport;
            do {
                airport.icao = cluster.prefix + letters(random_, 2);
            } while (!codes.insert(airport.icao).second);
            airport.elevation = random_.chance(0.4) ? random_.between(0, 300) : random_.between(0, 7000);
            const Position centre = inCluster(random_, cluster);
            world_.airports.push_back(airport);
            const int airportId = static_cast<int>(world_.airports.size());

            const int physical = random_.chance(0.55) ? 1 : random_.chance(0.65) ? 2 : 3;
            const bool parallel = physical > 1 && random_.chance(0.6);
            const int baseHeading = random_.between(0, 179);
            for (int r = 0; r < physical; ++r) {
                const int heading = parallel ? baseHeading : (baseHeading + r * random_.between(30, 90)) % 180;
                std::string suffix, opposite;
                if (parallel) {
                    static const std::array<const char*, 3> sides = {"L", "R", "C"};
                    suffix = sides[static_cast<std::size_t>(r)];
                    opposite = r == 0 ? "R" : r == 1 ? "L" : "C";
                }
                const double exact = heading + random_.between(0, 999) / 1000.0;
                for (int end = 0; end < 2; ++end) {
                    Runway runway;
                    runway.airport = airportId;
                    const double trueHeading = end == 0 ? exact : exact + 180;
                    runway.trueHeading = std::round(trueHeading * 1000) / 1000;
                    runway.ident = runwayNumber(end == 0 ? heading : heading + 180) + (end == 0 ? suffix : opposite);
                    world_.runways.push_back(runway);
                    const int runwayId = static_cast<int>(world_.runways.size());
                    const Position threshold = near(random_, centre.latitude, centre.longitude, 0.03);
                    if (random_.chance(kIlsPerRunwayEnd)) addIls(runwayId, airport, threshold);
                    if (random_.chance(0.01)) addIls(runwayId, airport, threshold);  // a second one
                }
            }
        }
    }

    void addIls(int runwayId, const Airport& airport, Position threshold) {
        Ils ils;
        ils.runway = runwayId;
        const int frequency = ilsFrequency(random_);
        ils.freq = bcd(static_cast<std::int64_t>(frequency) * 100);
        const int category = random_.below(100);
        ils.category = category < 10 ? 0 : category < 70 ? 1 : category < 80 ? 2 : 3;
        if (ils.category == 0) {
            ils.hasGsAngle = random_.chance(0.5);
            ils.gsAngle = 0;
        } else {
            ils.gsAngle = random_.chance(0.75) ? 3.0 : random_.between(25, 35) / 10.0;
        }
        ils.latitude = databaseCoordinate(random_, threshold.latitude);
        ils.longitude = databaseCoordinate(random_, threshold.longitude);
        const int kind = random_.below(100);
        ils.ident = kind < 60 ? "I" + letters(random_, 3) : letters(random_, kind < 85 ? 3 : 2);
        ils.hasDme = random_.chance(0.45);
        ils.elevation = airport.elevation;
        ilsFrequencies_.push_back(frequency);
        world_.ilses.push_back(std::move(ils));
    }

    // The lines of X-Plane's navaid file in its 810 layout: header, rows by row code, "99".
    void makeNavaidFile() {
        std::array<std::vector<std::string>, 14> rows;  // by row code
        auto add = [&](int code, double lat, double lon, int elev, int freq, int range, double flags,
                       const std::string& id, const std::string& name) {
            char text[256];
            const char* flagFormat = (code == 2 || code == 3 || code == 13) ? "%6.1f" : "%11.3f";
            char flagText[32];
            std::snprintf(flagText, sizeof flagText, flagFormat, flags);
            std::snprintf(text, sizeof text, "%d %c%011.8f %c%012.8f %6d %5d %3d %s %-4s %s", code, lat < 0 ? '-' : ' ',
                          std::fabs(lat), lon < 0 ? '-' : ' ', std::fabs(lon), elev, freq, range, flagText, id.c_str(),
                          name.c_str());
            rows[static_cast<std::size_t>(code)].push_back(text);
        };
        auto shifted = [&](double value) { return value + (random_.unit() - 0.5) * 0.002; };

        // The navaids of the database, most of them, and a few the database lacks.
        static const std::array<const char*, 10> suffixes = {"", " VOR", " VORTAC", " TACAN", " VOR-DME", " NDB",
                                                             "",  "",     "",        " DME"};
        for (const Navaid& n : world_.navaids) {
            if (!random_.chance(0.9)) continue;
            std::string name = asciiName(n.name) + suffixes[static_cast<std::size_t>(n.type)];
            const double lat = shifted(n.latitude), lon = shifted(n.longitude);
            if (n.type == 5) {
                add(2, lat, lon, n.elevation, n.xplaneFrequency, n.range, 0, n.ident, name);
            } else if (n.type == 9) {
                add(13, lat, lon, n.elevation, n.xplaneFrequency, n.range, 0, n.ident, name);
            } else {
                add(3, lat, lon, n.elevation, n.xplaneFrequency, n.range, n.variation, n.ident, name);
                if (n.type != 1) add(12, lat, lon, n.elevation, n.xplaneFrequency, n.range, 0, n.ident, name);
            }
        }
        for (int i = 0; i < 400 * size_; ++i) {
            const Cluster& cluster = randomCluster();
            const Position p = inCluster(random_, cluster);
            add(2, p.latitude, p.longitude, 0, random_.between(190, 1750), 25, 0, letters(random_, 2),
                asciiName(placeName(random_)) + " NDB");
        }

        // Localizers, glideslopes, markers and ILS DMEs of most ILS runways of the database.
        for (std::size_t i = 0; i < world_.ilses.size(); ++i) {
            if (!random_.chance(0.75)) continue;
            const Ils& ils = world_.ilses[i];
            const Runway& runway = world_.runways[static_cast<std::size_t>(ils.runway - 1)];
            const Airport& airport = world_.airports[static_cast<std::size_t>(runway.airport - 1)];
            addIlsRows(add, shifted(ils.latitude), shifted(ils.longitude), airport.elevation, ilsFrequencies_[i],
                       ils.category, ils.hasDme, ils.gsAngle, runway.trueHeading, ils.ident, airport.icao, runway.ident);
        }
        // And runways that the database does not have.
        for (int i = 0; i < 300 * size_; ++i) {
            const Cluster& cluster = randomCluster();
            const Position p = inCluster(random_, cluster);
            const int heading = random_.between(1, 360);
            addIlsRows(add, p.latitude, p.longitude, random_.between(0, 2000), ilsFrequency(random_),
                       random_.between(0, 3), random_.chance(0.5), 3.0, heading, "I" + letters(random_, 3),
                       cluster.prefix + letters(random_, 2), runwayNumber(heading));
        }

        world_.navaidFileLines = {"I", "810 Version - data cycle 2013.10, generated world for benchmarks.", ""};
        for (int code : {2, 3, 4, 5, 6, 7, 8, 9, 12, 13})
            for (std::string& line : rows[static_cast<std::size_t>(code)]) world_.navaidFileLines.push_back(std::move(line));
        world_.navaidFileLines.push_back("99");
    }

    template <class Add>
    void addIlsRows(Add& add, double lat, double lon, int elevation, int frequency, int category, bool hasDme,
                    double gsAngle, double heading, const std::string& ident, const std::string& icao,
                    const std::string& runwayIdent) {
        char runway[8];
        std::snprintf(runway, sizeof runway, "%-3s", runwayIdent.c_str());
        const std::string where = icao + " " + runway + " ";
        static const std::array<const char*, 4> kinds = {"LOC", "ILS-cat-I", "ILS-cat-II", "ILS-cat-III"};
        const double bearing = heading + (random_.unit() - 0.5) * 0.5;
        add(category == 0 ? 5 : 4, lat, lon, elevation, frequency, 18, bearing, ident,
            where + kinds[static_cast<std::size_t>(category)]);
        if (category > 0 ? random_.chance(0.9) : random_.chance(0.03)) {
            const double figure = std::round((gsAngle > 0 ? gsAngle : 3.0) * 100);
            add(6, lat + 0.01, lon + 0.01, elevation, frequency, 10, figure * 1000 + heading, ident, where + "GS");
        }
        if (random_.chance(0.65)) add(7, lat - 0.05, lon - 0.05, elevation, 0, 0, heading, "----", where + "OM");
        if (random_.chance(0.6)) add(8, lat - 0.01, lon - 0.01, elevation, 0, 0, heading, "----", where + "MM");
        if (random_.chance(0.2)) add(9, lat - 0.003, lon - 0.003, elevation, 0, 0, heading, "----", where + "IM");
        if (hasDme ? random_.chance(0.85) : random_.chance(0.04))
            add(12, lat + 0.002, lon + 0.002, elevation, frequency, 18, 0.2, ident, where + "DME-ILS");
    }

    // X-Plane's file is plain ASCII: accented letters of the database's names become '?'.
    static std::string asciiName(const std::string& utf8) {
        std::string text;
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(utf8[i]);
            if (c < 0x80) {
                text += static_cast<char>(c);
            } else if (c >= 0xC0) {
                text += '?';
            }
        }
        return text;
    }

    Random random_;
    int size_;
    World world_;
    std::vector<Cluster> clusters_;
    std::vector<int> navaidCluster_, waypointCluster_;
    std::vector<int> ilsFrequencies_;  // in 10 kHz, by ILS
};

using jet::Column;
using jet::ColumnType;
using jet::Value;
using jet::create::TableContents;

Value text(const std::string& value) { return value.empty() ? Value{} : Value{value}; }
Value integer(std::int64_t value) { return Value{value}; }
Value number(double value) { return Value{value}; }

}  // namespace

World generateWorld(const WorldOptions& options) { return Generator(options).run(); }

void writeDatabase(const World& world, const std::filesystem::path& file) {
    jet::create::DatabaseWriter writer;
    writer.setTimestamp(1381363200);  // a fixed date keeps the file the same for a seed

    const Column id{"ID", ColumnType::Long};
    auto textColumn = [](const char* name, int width) { return Column{name, ColumnType::Text, width}; };

    TableContents airports{"Airports", {id, textColumn("ICAO", 4)}, {}, "ID"};
    for (std::size_t i = 0; i < world.airports.size(); ++i)
        airports.rows.push_back({integer(static_cast<std::int64_t>(i + 1)), text(world.airports[i].icao)});

    TableContents legs{"AirwayLegs",
                       {id, {"AirwayID", ColumnType::Long}, textColumn("Level", 1), {"Waypoint1ID", ColumnType::Long},
                        {"Waypoint2ID", ColumnType::Long}},
                       {},
                       "ID"};
    for (std::size_t i = 0; i < world.legs.size(); ++i) {
        const AirwayLeg& leg = world.legs[i];
        legs.rows.push_back({integer(static_cast<std::int64_t>(i + 1)), integer(leg.airway),
                             text(std::string(1, leg.level)), integer(leg.from), integer(leg.to)});
    }

    TableContents airways{"Airways", {id, textColumn("Ident", 6)}, {}, "ID"};
    for (std::size_t i = 0; i < world.airways.size(); ++i)
        airways.rows.push_back({integer(static_cast<std::int64_t>(i + 1)), text(world.airways[i].ident)});

    TableContents ilses{"ILSes",
                        {id,
                         {"RunwayID", ColumnType::Long},
                         {"Freq", ColumnType::Long},
                         {"GsAngle", ColumnType::Double},
                         {"Latitude", ColumnType::Double},
                         {"Longtitude", ColumnType::Double},
                         {"Category", ColumnType::Byte},
                         textColumn("Ident", 5),
                         {"HasDme", ColumnType::Boolean},
                         {"elevation", ColumnType::Integer}},
                        {},
                        "ID"};
    for (std::size_t i = 0; i < world.ilses.size(); ++i) {
        const Ils& ils = world.ilses[i];
        ilses.rows.push_back({integer(static_cast<std::int64_t>(i + 1)), integer(ils.runway), integer(ils.freq),
                              ils.hasGsAngle ? number(ils.gsAngle) : Value{}, number(ils.latitude),
                              number(ils.longitude), integer(ils.category), text(ils.ident),
                              integer(ils.hasDme ? 1 : 0), integer(ils.elevation)});
    }

    TableContents navaids{"Navaids",
                          {id,
                           textColumn("Ident", 4),
                           {"Type", ColumnType::Byte},
                           textColumn("Name", 38),
                           {"Freq", ColumnType::Long},
                           textColumn("Channel", 4),
                           textColumn("Usage", 1),
                           {"Latitude", ColumnType::Double},
                           {"Longtitude", ColumnType::Double},
                           {"Elevation", ColumnType::Integer},
                           {"SlavedVar", ColumnType::Double}},
                          {},
                          "ID"};
    for (std::size_t i = 0; i < world.navaids.size(); ++i) {
        const Navaid& n = world.navaids[i];
        navaids.rows.push_back({integer(static_cast<std::int64_t>(i + 1)), text(n.ident), integer(n.type),
                                text(n.name), integer(n.freq), text(n.channel), text(n.usage), number(n.latitude),
                                number(n.longitude), n.hasElevation ? integer(n.elevation) : Value{},
                                n.hasVariation ? number(n.variation) : Value{}});
    }

    TableContents runways{"Runways",
                          {id, {"AirportID", ColumnType::Long}, textColumn("Ident", 3), {"TrueHeading", ColumnType::Double}},
                          {},
                          "ID"};
    for (std::size_t i = 0; i < world.runways.size(); ++i) {
        const Runway& r = world.runways[i];
        runways.rows.push_back(
            {integer(static_cast<std::int64_t>(i + 1)), integer(r.airport), text(r.ident), number(r.trueHeading)});
    }

    TableContents waypoints{"Waypoints",
                            {id,
                             textColumn("Ident", 5),
                             {"Collocated", ColumnType::Boolean},
                             textColumn("Name", 30),
                             {"Latitude", ColumnType::Double},
                             {"Longtitude", ColumnType::Double},
                             {"NavaidID", ColumnType::Long}},
                            {},
                            "ID"};
    for (std::size_t i = 0; i < world.waypoints.size(); ++i) {
        const Waypoint& w = world.waypoints[i];
        waypoints.rows.push_back({integer(static_cast<std::int64_t>(i + 1)), text(w.ident), integer(w.collocated ? 1 : 0),
                                  text(w.name), number(w.latitude), number(w.longitude),
                                  w.navaid ? integer(w.navaid) : Value{}});
    }

    TableContents config{"config", {textColumn("key", 50), textColumn("val", 50)}, {{text("CycleName"), text(world.cycleName)}}, ""};

    // In the order of their names, as in a data cycle.
    for (TableContents* table : {&airports, &legs, &airways, &ilses, &navaids, &runways, &waypoints, &config})
        writer.addTable(std::move(*table));
    writer.write(file);
}

void writeNavaidFile(const World& world, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw Error("Cannot create " + file.string());
    for (const std::string& line : world.navaidFileLines) out << line << "\r\n";
    out.close();
    if (!out) throw Error("Cannot write " + file.string());
}

namespace {

// A made-up ICAO region: two letters for the 15-degree square of a position.
std::string regionAt(double latitude, double longitude) {
    const int row = std::clamp(static_cast<int>(std::floor((latitude + 90) / 15)), 0, 11);
    const int column = std::clamp(static_cast<int>(std::floor((longitude + 180) / 15)), 0, 23);
    return {static_cast<char>('A' + row), static_cast<char>('A' + column)};
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::string joinedFrom(const std::vector<std::string>& words, std::size_t first) {
    std::string text;
    for (std::size_t i = first; i < words.size(); ++i) text += (text.empty() ? "" : " ") + words[i];
    return text;
}

void writeLines(const std::vector<std::string>& lines, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw Error("Cannot create " + file.string());
    for (const std::string& line : lines) out << line << "\r\n";
    out.close();
    if (!out) throw Error("Cannot write " + file.string());
}

}  // namespace

void writeXPlane11DefaultData(const World& world, const std::filesystem::path& folder) {
    const std::string header = " Version - data cycle 1310, build 20131001, metadata ";
    std::vector<std::string> nav = {"I", "1150" + header + "NavXP1150. Generated world for benchmarks.", ""};
    std::map<std::string, std::string> localizers;  // airport + runway -> ident
    char text[320];
    for (const std::string& line : world.navaidFileLines) {
        const std::vector<std::string> w = wordsOf(line);
        if (w.size() < 9 || w[0] == "I") continue;
        const int code = std::atoi(w[0].c_str());
        const double lat = std::atof(w[1].c_str()), lon = std::atof(w[2].c_str());
        double figure = std::atof(w[6].c_str());
        int range = std::atoi(w[5].c_str());
        const bool ilsDme = code == 12 && w.back() == "DME-ILS";
        std::string ident = w[7], terminal = "ENRT", runway, name;
        if ((code >= 4 && code <= 9) || ilsDme) {
            if (w.size() < 11) continue;
            terminal = w[8];
            runway = w[9] + " ";
            name = joinedFrom(w, 10);
            // Bearings from 0 to 360, the glideslope's behind its angle.
            if (code == 6)
                figure = std::floor(figure / 1000) * 1000 + std::fmod(figure - std::floor(figure / 1000) * 1000, 360.0);
            else
                figure = std::fmod(figure, 360.0);
            if (code == 4 || code == 5) {
                localizers[w[8] + w[9]] = ident;
                figure += std::fmod(std::round(figure), 360.0) * 360;  // a magnetic course near the true one
            }
            if (code >= 7 && code <= 9) {
                const auto found = localizers.find(w[8] + w[9]);
                if (found == localizers.end()) continue;
                ident = found->second;
            }
        } else {
            name = joinedFrom(w, 8);
            if (code == 2) range = range <= 15 ? 15 : range <= 25 ? 25 : range <= 50 ? 50 : 75;
            if (code == 3) range = range < 40 ? 25 : range < 130 ? 40 : 130;
        }
        std::snprintf(text, sizeof text, "%2d %13.9f %14.9f %6s %5s %5d %11.3f %-4s %-4s %s %s%s", code, lat, lon,
                      w[3].c_str(), w[4].c_str(), range, figure, ident.c_str(), terminal.c_str(),
                      regionAt(lat, lon).c_str(), runway.c_str(), name.c_str());
        nav.push_back(text);
    }
    nav.push_back("99");
    writeLines(nav, folder / "earth_nav.dat");

    std::vector<std::string> fix = {"I", "1101" + header + "FixXP1101. Generated world for benchmarks.", ""};
    for (const Waypoint& waypoint : world.waypoints) {
        if (waypoint.navaid) continue;
        std::snprintf(text, sizeof text, "%13.9f %14.9f %s ENRT %s 2105426", waypoint.latitude, waypoint.longitude,
                      waypoint.ident.c_str(), regionAt(waypoint.latitude, waypoint.longitude).c_str());
        fix.push_back(text);
    }
    fix.push_back("99");
    writeLines(fix, folder / "earth_fix.dat");
}

}  // namespace kolmar::bench
