// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A world-scale navigation data cycle for benchmarks: the tables of an FS Wilco database and
// the X-Plane navaid file that a conversion merges, with the shapes of real data. The world
// is a function of a seed and a size factor alone, on every platform.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kolmar::bench {

struct WorldOptions {
    std::uint64_t seed = 1;
    int size = 1;  // 1 gives about the size of a worldwide data cycle; counts grow linearly
};

struct Waypoint {
    std::string ident;  // at most 5 characters
    bool collocated = false;
    std::string name;   // empty for a plain fix
    double latitude = 0, longitude = 0;
    int navaid = 0;     // ID of the collocated navaid, 0 for none
};

struct Airway {
    std::string ident;  // at most 6 characters
};

struct AirwayLeg {
    int airway = 0;  // ID
    char level = 'L';
    int from = 0, to = 0;  // waypoint IDs
};

struct Navaid {
    std::string ident;  // at most 4 characters
    int type = 0;       // 1 VOR, 2 VORTAC, 3 TACAN, 4 VOR-DME, 5 NDB, 9 DME
    std::string name;   // at most 38 characters
    std::int32_t freq = 0;  // BCD
    std::string channel;    // TACAN channel, empty for none
    std::string usage;      // one letter, empty for none
    double latitude = 0, longitude = 0;
    bool hasElevation = true;
    int elevation = 0;
    bool hasVariation = true;
    double variation = 0;
    // What the X-Plane file shows of it.
    int xplaneFrequency = 0;
    int range = 0;
};

struct Airport {
    std::string icao;
    int elevation = 0;
};

struct Runway {
    int airport = 0;     // ID
    std::string ident;   // "04", "22L", ...
    double trueHeading = 0;
};

struct Ils {
    int runway = 0;  // ID
    std::int32_t freq = 0;  // BCD
    bool hasGsAngle = true;
    double gsAngle = 0;
    double latitude = 0, longitude = 0;
    int category = 0;
    std::string ident;
    bool hasDme = false;
    int elevation = 0;
};

struct World {
    std::string cycleName;
    std::vector<Waypoint> waypoints;  // ID = index + 1, likewise below
    std::vector<Airway> airways;
    std::vector<AirwayLeg> legs;
    std::vector<Navaid> navaids;
    std::vector<Airport> airports;
    std::vector<Runway> runways;
    std::vector<Ils> ilses;
    // The lines of the X-Plane navaid file, without line ends.
    std::vector<std::string> navaidFileLines;
};

World generateWorld(const WorldOptions& options);

// Writes the eight tables as an Access 2000 database; raises kolmar::Error on failure.
void writeDatabase(const World& world, const std::filesystem::path& file);

// Writes the navaid file, lines ending in CR LF.
void writeNavaidFile(const World& world, const std::filesystem::path& file);

// Writes X-Plane 11 default data of the world into `folder`: the navaid file's rows in the
// 1150 layout and every waypoint that is no navaid as a fix (1101), with ICAO regions of
// 15-degree squares; lines ending in CR LF.
void writeXPlane11DefaultData(const World& world, const std::filesystem::path& folder);

}  // namespace kolmar::bench
