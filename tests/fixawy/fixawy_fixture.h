// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of the fix and airway tests: a progress panel that records what the passes
// show, a conversion state on the engine's working store, builders of the database tables
// the passes read, and the expected text of a whole X-Plane file.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "navdata/conversion_state.h"
#include "navdata/progress.h"
#include "jet/format/value.h"
#include "support/recording_progress.h"
#include "support/test_support.h"

namespace kolmar::classic::test {

using kolmar::test::RecordingProgress;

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

// The cycle name of every fixture; it makes the version line "... Version - 2013.10".
inline constexpr const char* kCycleName = "1310";

class PassTest : public ::testing::Test {
protected:
    // On the engine's working store, with table `config` holding the cycle name; without
    // it (`workingStore` false) the test connects to a database file itself.
    explicit PassTest(bool workingStore = true);

    // Table Waypoints with one row per point, IDs from 1 in the given order.
    void putWaypoints(const std::vector<Point>& points);
    // Tables Waypoints, Airways and AirwayLegs for the legs (IDs from 1 in the given order;
    // every leg has its own two waypoint rows and its own airway row).
    void putLegs(const std::vector<Leg>& legs);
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

    kolmar::test::TempDir dir;
    RecordingProgress progress;
    navdata::ConversionState state;
};

// The whole file: "I", an empty line, the version line, an empty line, the data lines and
// "99", each line ending with CR LF.
std::string xplaneFile(int version, const std::vector<std::string>& dataLines);

// The expected progress calls of a pass over `rows` source rows.
std::vector<std::string> progressCalls(std::string_view caption, int rows, bool pumpAtStart);

}  // namespace kolmar::classic::test
