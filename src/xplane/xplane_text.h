// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text form shared by the three X-Plane files: fixed-point numbers, the coordinate
// text, the four header lines and the terminator.

#include <string>
#include <string_view>

namespace kolmar::xplane {

class XPlaneFile;

// The fixed-point text of `x` with `decimals` decimals, right-aligned in `width` characters
// (never cut): the value is first brought to 18 significant digits (ties to even), then
// rounded to the decimals with a half going away from zero; no minus sign when every kept
// digit is zero; "." as the decimal separator.
std::string fixedPointText(double x, int width, int decimals);
// The same worked out from the 18-digit decimal form for every value; fixedPointText takes a
// quicker exact way wherever the result is sure to be the same.
std::string fixedPointTextByDigits(double x, int width, int decimals);

// Integer text right-aligned in `width` characters (never cut).
std::string integerText(long long value, int width);

enum class Axis { Latitude, Longitude };

// The text of a coordinate: sign position (blank or minus), then the fixed-point text of its
// magnitude, with a 0 in front of a longitude below 100 and another in front of any value
// below 10 (decided on the value before rounding).
std::string CoordinateText(double value, Axis axis, int decimals);

// The header of every X-Plane file, in every layout: "I" (the files come from a PC), the
// version line and, where the layout asks for it, an empty line. X-Plane's format documents
// put the version on the second line, and readers of the files parse it there.
enum class AfterVersionLine { Nothing, EmptyLine };
void writeHeaderLines(XPlaneFile& file, std::string_view versionLine, AfterVersionLine after);

// The header of the classic layouts: "I", the version line ("<version> Version - 20" +
// cycle characters 1-2 + "." + characters 3-4), an empty line.
void WriteFileHeader(XPlaneFile& file, int version, std::string_view cycleName);

// The classic version line alone.
std::string versionLine(int version, std::string_view cycleName);

// What stands in the classic version line between the version and the cycle's characters.
inline constexpr std::string_view kClassicVersionText = " Version - 20";

// The terminator line of every X-Plane file.
inline constexpr std::string_view kTerminatorLine = "99";

}  // namespace kolmar::xplane
