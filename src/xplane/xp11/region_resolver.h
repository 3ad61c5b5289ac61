// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ICAO region and terminal area of every object the X-Plane 11/12 layouts write, taken
// from X-Plane's own default data (earth_fix.dat, earth_nav.dat) and the region_code of its
// airports (apt.dat):
// - a fix, NDB, VOR or DME takes the region and terminal area of the object of the same
//   ident and kind in the default data that lies nearest to it within kSameObjectKm;
// - a part of an ILS takes its airport as terminal area, and the region of the old navaid
//   file's row for that airport and runway, else the region_code of the airport, else the
//   region of the nearest object of the default data;
// - anything else takes the region of the nearest object of the default data, and ENRT.
// Distances are great-circle distances on a sphere of the mean Earth radius.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xplane/xp11/words.h"
#include "navdata/nearest_index.h"

namespace kolmar::xp11 {

// The nearest-point index of the model, which the regions and the writers of these layouts use.
using navdata::beyondByLatitude;
using navdata::distanceKm;
using navdata::NearestIndex;

// The kinds of object an ident is matched within.
enum class ObjectKind { Fix, Ndb, Vor, Dme };

struct Placement {
    std::string terminal;  // "ENRT" or an airport
    std::string region;
    bool matched = false;  // taken from an object of the same ident and kind (or the airport)
    std::string fixType;   // a matched fix's waypoint type (its sixth column), else empty
};

class RegionResolver {
public:
    // The greatest distance at which an object of the default data counts as the same object.
    static constexpr double kSameObjectKm = 25.0;

    // The rows of X-Plane's files, as text (headers and the terminator are passed over). A row
    // with a position outside -90 to 90 / -180 to 180, a figure outside its row's range or a
    // control character is passed over; the count of those is returned.
    std::size_t addFixFile(std::string_view text);
    std::size_t addNavaidFile(std::string_view text);
    // Airports and their region_code from an apt.dat; an airport already known keeps its region.
    void addAirportFile(std::string_view text);
    // The same from the file at `ansiPath`, when it exists; a read that fails, a line too long
    // and anything but a regular file in its place fail naming the file.
    // A region_code with a control character is passed over; the count of those is returned.
    std::size_t readAirportFile(const std::string& ansiPath);
    // The region of each ILS part's airport and runway in an old navaid file (1100 or later).
    void addRunwayRegions(std::string_view navaidText);

    std::size_t objectCount() const { return objects_.size(); }

    // Empty when the default data holds no object at all.
    std::optional<Placement> place(ObjectKind kind, std::string_view ident, double latitude, double longitude) const;
    std::optional<Placement> placeIlsPart(std::string_view airport, std::string_view runway, double latitude,
                                          double longitude) const;
    // The region of an airport by its region_code; empty when apt.dat does not give it.
    std::optional<std::string> airportRegion(std::string_view airport) const;
    // The variation of the VOR of the default data nearest to a position (0 when there is none).
    double variationNear(double latitude, double longitude) const;

private:
    class AirportLines;
    struct Object {
        double latitude;
        double longitude;
        std::string terminal;
        std::string region;
        std::string fixType;
    };
    void add(std::optional<ObjectKind> kind, std::string_view ident, double latitude, double longitude,
             std::string_view terminal, std::string_view region, std::string_view fixType = {});
    const Object* nearest(double latitude, double longitude) const;
    static std::string identKey(ObjectKind kind, std::string_view ident);

    std::vector<Object> objects_;
    std::unordered_map<std::string, std::vector<std::size_t>> byIdent_;  // kind + ident
    NearestIndex near_;
    NearestIndex vors_;
    std::vector<double> variations_;  // of the VORs in vors_
    std::unordered_map<std::string, std::string> runwayRegions_;         // airport + " " + runway
    std::unordered_map<std::string, std::string> airportRegions_;
};

}  // namespace kolmar::xp11
