// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The navaids of a conversion, as the imports and the reader of the old navaid file make them
// and every layout's writer writes them: navaids of the database by kind, the parts of each
// ILS with their runway, and the marker beacons taken over from the old file. Each carries its
// own figures as numbers; how a layout names, packs or cuts them is the writer's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kolmar::navdata {

// Where a navaid stands and what it sends.
struct Station {
    double latitude = 0;
    double longitude = 0;
    std::int32_t elevation = 0;  // feet
    std::int32_t frequency = 0;  // kHz for an NDB, MHz x 100 otherwise
    std::string ident;
};

// The kinds of navaid in column `Type` of table Navaids; Other for a kind no file lists.
enum class NavaidKind { Vor, Vortac, Tacan, VorDme, Ndb, Dme, Other };

// A navaid of table Navaids.
struct Navaid {
    NavaidKind kind = NavaidKind::Other;
    Station station;
    std::string name;                   // the database's name, without its kind
    std::optional<std::int32_t> range;  // nautical miles, where the kind or the usage gives one
    double variation = 0;               // VORs, VORTACs, TACANs: the slaved magnetic variation
};

// The localizer of an ILS, or one without glideslope (category 0).
struct Localizer {
    Station station;
    std::string airport;  // ICAO code
    std::string runway;   // designator
    std::int64_t category = 0;  // 0 a localizer alone, 1 to 3 the ILS category; others have no kind
    double bearing = 0;   // true degrees
};

// The glideslope of an ILS.
struct Glideslope {
    Station station;
    std::string airport;
    std::string runway;
    double angle = 0;   // degrees
    double course = 0;  // the runway's true heading
};

// The DME of an ILS.
struct IlsDme {
    Station station;
    std::string airport;
    std::string runway;
    double bias = 0;  // nautical miles
};

// A marker beacon of the old navaid file (row code 7 outer, 8 middle, 9 inner), with the
// words of its row as they stood: the name is what followed the ident.
struct Marker {
    int code = 0;
    Station station;
    std::int32_t range = 0;
    double bearing = 0;
    std::string name;
};

using NavaidRecord = std::variant<Navaid, Localizer, Glideslope, IlsDme, Marker>;

// The records in the order they were made: the markers of the old file, the navaids of the
// database, then its ILSes part by part. A writer that sorts keeps this order among equals.
class NavaidRecords {
public:
    void clear() { records_.clear(); }
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    void reserve(std::size_t count) { records_.reserve(count); }
    void add(NavaidRecord record) { records_.push_back(std::move(record)); }

    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

private:
    std::vector<NavaidRecord> records_;
};

}  // namespace kolmar::navdata
