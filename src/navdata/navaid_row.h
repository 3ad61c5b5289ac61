// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One data row of an X-Plane navaid file in any of the layouts the program reads: 810
// (X-Plane 8 to 10) and 1100, 1150, 1200 (X-Plane 11 and 12). The layouts share the first
// seven columns (row code, latitude, longitude, elevation, frequency, range, a figure);
// then 810 has the ident and, for the parts of an ILS, the airport and runway, while the
// newer layouts have the ident, the terminal area (an airport or "ENRT"), the ICAO region
// and, for the parts of an ILS, the runway. The name comes last and may hold blanks.

#include <optional>
#include <string>
#include <string_view>

namespace kolmar::navdata {

// The format version of an X-Plane data file from its header: the number that begins the
// first line that is neither empty nor the byte-order line "I"/"A" (X-Plane's files carry it
// on the second line); 0 when the text holds no such number.
int fileVersion(std::string_view headerText);

struct NavaidRow {
    int code = 0;
    double latitude = 0;
    double longitude = 0;
    int elevation = 0;
    int frequency = 0;
    int range = 0;
    double figure = 0;       // variation, bearing, glideslope figure, DME bias, ...
    std::string ident;
    std::string terminal;    // "ENRT" or an airport; for 810 the airport of an ILS part
    std::string region;      // empty for 810
    std::string airport;     // the airport of an ILS part (its terminal area), else empty
    std::string runway;      // the runway of an ILS part, else empty
    std::string name;        // the remaining words joined by single blanks
};

// True when rows of `code` carry an airport and a runway: the parts of an ILS (4 to 9) and
// of a satellite or GBAS approach (14 to 16). A DME (12, 13) carries them when its name
// ends in "DME-ILS".
bool isRunwayRow(int code);

// The last word of the name of an ILS's DME.
inline constexpr std::string_view kIlsDmeWord = "DME-ILS";

// True for a DME (12, 13) of an ILS: one whose last word is "DME-ILS".
bool isIlsDme(int code, std::string_view lastWord);

// True for a runway designator: 01 to 36, then L, C or R or nothing.
bool isRunwayDesignator(std::string_view word);

// Why a line with the words of a navaid row gives none.
enum class RowFault {
    None,              // no row at all: no row code, a number that does not convert, too few words
    OutOfRange,        // a position outside -90 to 90 / -180 to 180, a figure outside its row's
                       // range, or a whole number beyond 32 bits
    ControlCharacter,  // a control character (other than the tab that separates words)
};

// The greatest magnitude of the figure (column 7) of a row of `code`: a bearing or a variation
// for most rows; the magnetic course x 360 + the true bearing for a localizer (XP-NAV1150);
// the angle x 100 000 + the bearing for a glideslope and the path points of an approach,
// whose angle stays far below 90 degrees; a bias of a few miles for a DME. No navaid has a
// figure beyond it, and one beyond it would reach a written file as it is.
double figureLimit(int code);

// True when the text holds a control character other than the tab (codes below 32, and 127).
bool hasControlCharacter(std::string_view text);

// The row of a data line in the layout of `version` (810, 1100, 1150 or 1200; any version
// below 1100 reads as 810). Words are separated by blanks or tabs. Empty when the line is
// not a navaid row, or is one the program does not take, which `fault` (when given) tells.
std::optional<NavaidRow> parseNavaidRow(std::string_view line, int version, RowFault* fault = nullptr);

}  // namespace kolmar::navdata
