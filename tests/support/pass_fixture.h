// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixture of the tests of one pass: a conversion state on the engine's working store with
// table `config`, a progress panel that records what the pass shows, builders of the database
// tables the passes read (Waypoints, Airways, AirwayLegs, Navaids, Airports, Runways, ILSes),
// and the expected text of a whole X-Plane file and of the progress calls of a pass.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "navdata/conversion_state.h"
#include "navdata/progress.h"
#include "support/recording_progress.h"
#include "support/test_support.h"

namespace kolmar::test {

// A waypoint as a table row; an unset coordinate or ident is NULL in the database.
struct Point {
    std::optional<std::string> ident;
    std::optional<double> latitude;
    std::optional<double> longitude;
};

// One airway leg: the airway's name, the level code (NULL when unset) and the two endpoints.
struct Leg {
    std::string airway;
    std::optional<std::string> level;
    Point from;
    Point to;
};

// A row of table `Navaids`; an empty optional is NULL.
struct NavaidRow {
    std::optional<std::string> ident = std::nullopt;
    std::optional<std::int64_t> type = std::nullopt;
    std::optional<std::string> name = std::nullopt;
    std::optional<std::int64_t> freq = std::nullopt;  // as stored: BCD-coded
    std::optional<std::string> usage = std::nullopt;
    std::optional<double> latitude = std::nullopt;
    std::optional<double> longitude = std::nullopt;
    std::optional<std::int64_t> elevation = std::nullopt;
};

// An ILS with its airport and runway (each row gets an airport and a runway of its own).
struct IlsRow {
    std::string icao;
    std::string runway;
    std::optional<double> trueHeading = std::nullopt;
    std::optional<std::int64_t> freq = std::nullopt;  // as stored: BCD-coded
    std::optional<std::int64_t> category = std::nullopt;
    std::string ident;
    std::optional<bool> hasDme = std::nullopt;
    std::optional<double> gsAngle = std::nullopt;
    std::optional<double> latitude = std::nullopt;
    std::optional<double> longitude = std::nullopt;
    std::optional<std::int64_t> elevation = std::nullopt;
};

// A record of `iloc` (with its heading), `igs` or `idme` (heading 0).
struct Position {
    std::string id;
    double lat = 0;
    double lon = 0;
    double hdg = 0;       // iloc only
    std::string ident{};  // the navaid's own ident
    double bias = 0;      // idme only
    std::int32_t elev = 0;

    bool operator==(const Position&) const = default;
};
void PrintTo(const Position& position, std::ostream* os);

// The stored form of a frequency: the decimal digits of `digits` (the frequency times
// 10 000) read as a hexadecimal number; 1139000 (113.90 MHz) gives 0x01139000.
std::int64_t bcd(std::int64_t digits);

// The cycle name of every fixture; it makes the version line "... Version - 2013.10".
inline constexpr const char* kCycleName = "1310";

class PassTest : public ::testing::Test {
protected:
    // On the engine's working store, with table `config` holding the cycle name; without
    // it (`workingStore` false) the test connects to a database file itself.
    explicit PassTest(bool workingStore = true);

    // Replaces the cycle name and re-opens `configq`.
    void setCycleName(const std::string& cycleName);

    // Table Waypoints with one row per point, IDs from 1 in the given order.
    void putWaypoints(const std::vector<Point>& points);
    // Tables Waypoints, Airways and AirwayLegs for the legs (IDs from 1 in the given order;
    // every leg has its own two waypoint rows and its own airway row).
    void putLegs(const std::vector<Leg>& legs);
    // Table `Navaids` with the rows (IDs from 1), and opens `Nav`.
    void putNavaids(const std::vector<NavaidRow>& rows);
    // Tables Airports, Runways and ILSes for the rows (IDs from 1), and opens `ilsq`.
    void putIls(const std::vector<IlsRow>& rows);

    // Writes the copy of the old navaid file, "earth_nav.ori", into DataDir.
    void writeOriginal(const std::string& bytes);
    // Appends a position record to `iloc`, `igs` or `idme` as the reader of the old navaid
    // file leaves it.
    static void addPosition(navdata::WorkTable& table, const Position& position);
    // The records of `iloc`, `igs` or `idme`, in the table's order.
    static std::vector<Position> positions(navdata::WorkTable& table);

    // Re-creates table `keys` and opens it, as the run does before the airway pass.
    void prepareKeys();
    // Makes query `airway` return its rows in the order the legs were given, to show what
    // the pass does with an order the database's own sort would not produce.
    void orderAirwayByLeg();
    // The `klic` values of table `keys`, in the table's order.
    std::vector<std::string> storedKeys();
    // The records of `air_m` as "key|key1|av", in the table's current order.
    std::vector<std::string> segmentRecords();

    std::string awyPath() const { return (dir / "earth_awy.dat").string(); }
    std::string fixPath() const { return (dir / "earth_fix.dat").string(); }
    std::string navPath() const { return (dir / "earth_nav.dat").string(); }

    TempDir dir;
    RecordingProgress progress;
    navdata::ConversionState state;
};

// The whole file: "I", the version line, an empty line, the data lines and "99", each line
// ending with CR LF.
std::string xplaneFile(int version, const std::vector<std::string>& dataLines);

// The expected progress calls of a pass that shows `caption` and goes over `rows` source
// rows, with a pump right after the show when `pumpAtStart`.
std::vector<std::string> progressCalls(std::string_view caption, int rows, bool pumpAtStart = false);

}  // namespace kolmar::test
