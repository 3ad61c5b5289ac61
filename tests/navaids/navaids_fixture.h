// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of the navaid tests: a progress panel that records what the passes show, a
// conversion state on the engine's working store with its folders in a temporary folder,
// builders of the database tables the imports read, and the working-table records as
// plain values (an unset field is an empty optional).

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

namespace kolmar::navdata::test {

using kolmar::test::RecordingProgress;

// The calls of a pass that shows `caption` and goes over `rows` source rows.
std::vector<std::string> gaugeCalls(std::string_view caption, int rows);

// The gauge captions, ANSI (Windows-1250): "ř" is byte F8.
inline const std::string kNavaidCaption = "P\xF8" "enos NDB+VOR";
inline const std::string kIlsCaption = "P\xF8" "enos ILS";

// A record of `navxp`; an empty optional is a field that was never set.
struct NavRecord {
    std::optional<std::int32_t> typ = std::nullopt;
    std::optional<double> lat = std::nullopt;
    std::optional<double> lon = std::nullopt;
    std::optional<std::int32_t> elev = std::nullopt;
    std::optional<std::int32_t> freq = std::nullopt;
    std::optional<std::int32_t> dist = std::nullopt;
    std::optional<double> flags = std::nullopt;
    std::optional<std::string> id = std::nullopt;
    std::optional<std::string> name = std::nullopt;

    bool operator==(const NavRecord&) const = default;
};
void PrintTo(const NavRecord& record, std::ostream* os);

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

// The stored form of a frequency: the decimal digits of `digits` (the frequency times
// 10 000) read as a hexadecimal number; 1139000 (113.90 MHz) gives 0x01139000.
std::int64_t bcd(std::int64_t digits);

// The cycle name of every fixture: the version line reads "810 Version - 2013.10".
inline constexpr const char* kCycleName = "1310";

class NavaidsTest : public ::testing::Test {
protected:
    NavaidsTest();

    // Writes the copy "earth_nav.ori" into DataDir.
    void writeOriginal(const std::string& bytes);
    // Table `Navaids` with the rows (IDs from 1), and opens `Nav`.
    void putNavaids(const std::vector<NavaidRow>& rows);
    // Tables Airports, Runways and ILSes for the rows (IDs from 1), and opens `ilsq`.
    void putIls(const std::vector<IlsRow>& rows);
    // Replaces the cycle name and re-opens `configq`.
    void setCycleName(const std::string& cycleName);

    // Appends a row of the classic navaid file to `navRows`, setting only the fields given.
    void addNavxp(const NavRecord& record);
    // Appends position records as the reader leaves them.
    void addPosition(WorkTable& table, const Position& position);

    // The records of `navxp` as the rows of the classic navaid file, in the records' order.
    std::vector<NavRecord> navxpRecords();
    // The rows of a table of the classic navaid file's fields, in its current order.
    static std::vector<NavRecord> rowsOf(WorkTable& rows);
    static std::vector<Position> positions(WorkTable& table);

    std::string navPath() const { return (dir / "earth_nav.dat").string(); }
    // The data lines of the written "earth_nav.dat" (the header and "99" checked and dropped).
    std::vector<std::string> writtenDataLines();

    kolmar::test::TempDir dir;
    RecordingProgress progress;
    ConversionState state;
    // Rows of the classic navaid file written by classic::writeNavaidRows().
    WorkTable navRows = makeNavxpTable();
};

}  // namespace kolmar::navdata::test
