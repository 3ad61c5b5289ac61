// SPDX-License-Identifier: GPL-3.0-or-later
// The text form of the X-Plane files: fixed-point numbers, coordinates, version lines.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <string>

#include "xplane/xplane_text.h"
#include "support/case_names.h"
#include "support/test_support.h"

namespace kolmar::xplane {
namespace {

struct FixedCase {
    const char* name;
    double value;
    int width;
    int decimals;
    const char* expected;
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }

class FixedPointText : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedPointText, Writes) {
    const FixedCase& c = GetParam();
    EXPECT_EQ(fixedPointText(c.value, c.width, c.decimals), c.expected);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedPointText,
    testing::Values(
        // An exact half goes up, away from zero.
        FixedCase{"QuarterToOneDecimal", 0.25, 0, 1, "0.3"},
        FixedCase{"SixteenthToThreeDecimals", 0.0625, 0, 3, "0.063"},
        FixedCase{"HalfOfTheSeventhDecimal", 45.0078125, 0, 6, "45.007813"},
        FixedCase{"HalfOfTheNinthDecimal", 0.001953125, 0, 8, "0.00195313"},
        FixedCase{"NegativeQuarter", -0.25, 0, 1, "-0.3"},
        FixedCase{"TwoAndAHalfToNoDecimal", 2.5, 0, 0, "3"},
        FixedCase{"HalfToNoDecimal", 0.5, 0, 0, "1"},
        FixedCase{"BelowHalfToNoDecimal", 0.4, 0, 0, "0"},
        // Carry to the left, across the full stop and into a new digit.
        FixedCase{"CarryIntoANewTen", 9.9999996, 0, 6, "10.000000"},
        FixedCase{"CarryIntoANewHundredInWidth", 99.95, 6, 1, " 100.0"},
        FixedCase{"CarryIntoANewThousand", 999.9999999, 0, 6, "1000.000000"},
        // The value is first brought to 18 significant digits: 10.0001175 is stored as
        // 10.00011749999999999261..., which becomes 10.0001175000000000 and then goes up.
        FixedCase{"EighteenDigitsFirst", 10.0001175, 0, 6, "10.000118"},
        // At 18 digits a tie goes to the even digit (the values are exact in binary).
        FixedCase{"TieAtEighteenDigitsStaysEven", 6.000003814697265625, 0, 17, "6.00000381469726562"},
        FixedCase{"TieAtEighteenDigitsGoesUpToEven", 6.000011444091796875, 0, 17, "6.00001144409179688"},
        FixedCase{"ZerosBeyondEighteenDigits", 6.000003814697265625, 0, 20, "6.00000381469726562000"},
        // A minus sign only when a kept digit is nonzero.
        FixedCase{"SmallNegativeRoundsToZero", -0.04, 0, 1, "0.0"},
        FixedCase{"SmallNegativeRoundsAwayFromZero", -0.05, 0, 1, "-0.1"},
        FixedCase{"TinyNegative", -1e-10, 0, 6, "0.000000"},
        FixedCase{"NegativeZero", -0.0, 0, 6, "0.000000"},
        FixedCase{"Zero", 0.0, 0, 6, "0.000000"},
        FixedCase{"NegativeZeroInWidth", -0.0, 6, 1, "   0.0"},
        FixedCase{"NegativeFillingTheWidth", -1.5, 9, 6, "-1.500000"},
        // A value far below the last kept decimal is zero.
        FixedCase{"FarBelowTheLastDecimal", 1e-300, 0, 8, "0.00000000"},
        FixedCase{"SmallestDouble", 5e-324, 0, 8, "0.00000000"},
        FixedCase{"JustBelowHalfOfTheLastDecimal", 0.00000049, 0, 6, "0.000000"},
        FixedCase{"JustAboveHalfOfTheLastDecimal", 0.0000005000001, 0, 6, "0.000001"},
        // Width: blanks in front; a longer text is not cut.
        FixedCase{"BlanksInFront", 1.5, 9, 6, " 1.500000"},
        FixedCase{"LongerThanTheWidth", 123.456, 9, 6, "123.456000"},
        FixedCase{"ThreeInWidthSix", 3.0, 6, 1, "   3.0"},
        FixedCase{"MillionsLongerThanTheWidth", 1234567.0, 6, 1, "1234567.0"},
        FixedCase{"NegativeWithBlanksInFront", -3.0, 11, 3, "     -3.000"},
        FixedCase{"ZeroWithBlanksInFront", 0.0, 12, 8, "  0.00000000"},
        // Large values: 18 significant digits, then zeros.
        FixedCase{"TenToTheTwentySecond", 1e22, 0, 1, "10000000000000000000000.0"},
        FixedCase{"TwentyOneDigits", 123456789012345678901.0, 0, 0, "123456789012345684000"},
        // Values that are not numbers do not stop the program.
        FixedCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 6, 1, "   NAN"},
        FixedCase{"Infinity", kInf, 0, 6, "INF"},
        FixedCase{"NegativeInfinity", -kInf, 6, 1, "  -INF"}),
    kolmar::test::ByCaseName());

TEST(FixedPointTextTest, GreatestDoubleHasEveryIntegerDigit) {
    const std::string text = fixedPointText(std::numeric_limits<double>::max(), 0, 2);
    EXPECT_EQ(text, "179769313486231571" + std::string(291, '0') + ".00");
}

struct IntegerCase {
    long long value;
    int width;
    const char* expected;
};

TEST(IntegerTextTest, RightAlignedNeverCut) {
    const IntegerCase cases[] = {{0, 5, "    0"},       {-12, 3, "-12"},  {-12, 5, "  -12"},
                                 {123456, 3, "123456"}, {11390, 5, "11390"}, {7, 0, "7"},
                                 {-2147483648LL, 6, "-2147483648"}};
    for (const IntegerCase& c : cases) EXPECT_EQ(integerText(c.value, c.width), c.expected) << c.value;
}

struct CoordinateCase {
    const char* name;
    double value;
    Axis axis;
    int decimals;
    const char* expected;
};

void PrintTo(const CoordinateCase& c, std::ostream* os) { *os << c.name; }

class CoordinateTextTest : public testing::TestWithParam<CoordinateCase> {};

TEST_P(CoordinateTextTest, Writes) {
    const CoordinateCase& c = GetParam();
    EXPECT_EQ(CoordinateText(c.value, c.axis, c.decimals), c.expected);
}

constexpr Axis kLat = Axis::Latitude;
constexpr Axis kLon = Axis::Longitude;

INSTANTIATE_TEST_SUITE_P(
    Coordinates, CoordinateTextTest,
    testing::Values(
        CoordinateCase{"Latitude", 50.1, kLat, 6, " 50.100000"},
        CoordinateCase{"SouthernLatitudeBelowTen", -5.5, kLat, 6, "-05.500000"},
        CoordinateCase{"LongitudeBelowHundred", 14.26, kLon, 6, " 014.260000"},
        CoordinateCase{"WesternLongitude", -123.456789, kLon, 6, "-123.456789"},
        CoordinateCase{"LongitudeWithEightDecimals", 0.5, kLon, 8, " 000.50000000"},
        CoordinateCase{"LatitudeWithEightDecimals", 45.12345678, kLat, 8, " 45.12345678"},
        // The zeros in front are decided before rounding.
        CoordinateCase{"LatitudeJustBelowTen", 9.9999999, kLat, 6, " 010.000000"},
        CoordinateCase{"LongitudeJustBelowTen", 9.9999999, kLon, 6, " 0010.000000"},
        CoordinateCase{"LongitudeJustBelowHundred", 99.9999999, kLon, 6, " 0100.000000"},
        CoordinateCase{"SouthernLatitudeJustBelowTen", -9.9999999, kLat, 6, "-010.000000"},
        // A tiny negative value keeps its minus sign.
        CoordinateCase{"TinySouthernLatitude", -0.0000001, kLat, 6, "-00.000000"},
        CoordinateCase{"TinyWesternLongitude", -0.0000001, kLon, 6, "-000.000000"},
        // Zero and negative zero.
        CoordinateCase{"ZeroLatitude", 0.0, kLat, 6, " 00.000000"},
        CoordinateCase{"ZeroLongitude", 0.0, kLon, 6, " 000.000000"},
        CoordinateCase{"NegativeZeroLatitude", -0.0, kLat, 6, " 00.000000"},
        CoordinateCase{"NegativeZeroLongitude", -0.0, kLon, 6, " 000.000000"},
        CoordinateCase{"ZeroLatitudeWithEightDecimals", 0.0, kLat, 8, " 00.00000000"},
        // Exactly 10 and 100 get no extra zero.
        CoordinateCase{"LatitudeTen", 10.0, kLat, 6, " 10.000000"},
        CoordinateCase{"LongitudeHundred", 100.0, kLon, 6, " 100.000000"},
        CoordinateCase{"LongitudeMinusHundredAndEighty", -180.0, kLon, 6, "-180.000000"},
        CoordinateCase{"LongitudeTen", 10.0, kLon, 6, " 010.000000"},
        // Exact halves go up.
        CoordinateCase{"LatitudeHalfOfTheSeventhDecimal", 45.0078125, kLat, 6, " 45.007813"},
        CoordinateCase{"LongitudeHalfOfTheNinthDecimal", 14.001953125, kLon, 8, " 014.00195313"},
        CoordinateCase{"SouthernLatitudeHalfOfTheSeventhDecimal", -45.0078125, kLat, 6, "-45.007813"},
        // A latitude of 100 or more gets no zero in front.
        CoordinateCase{"LatitudeOfHundredOrMore", 100.5, kLat, 6, " 100.500000"}),
    kolmar::test::ByCaseName());

struct VersionCase {
    int version;
    const char* cycle;
    const char* expected;
};

TEST(VersionLineTest, CycleCharactersOneToFour) {
    const VersionCase cases[] = {
        {600, "0913", "600 Version - 2009.13"}, {810, "0613", "810 Version - 2006.13"},
        {640, "091", "640 Version - 2009.1"},   {600, "", "600 Version - 20."},
        {600, "0", "600 Version - 200."},       {600, "09", "600 Version - 2009."},
        {640, "091399", "640 Version - 2009.13"},
    };
    for (const VersionCase& c : cases) EXPECT_EQ(versionLine(c.version, c.cycle), c.expected) << c.cycle;
}

// A comma as the decimal separator of the user's locale changes nothing. When no such locale
// is installed, one is compiled from the system's locale sources into a temporary folder.
TEST(FixedPointTextTest, IgnoresTheLocalesDecimalSeparator) {
    const char* const installed[] = {"de_DE.UTF-8", "de_DE.utf8", "cs_CZ.UTF-8", "cs_CZ.utf8"};
    bool chosen = false;
    for (const char* name : installed)
        if (std::setlocale(LC_ALL, name) != nullptr) {
            chosen = true;
            break;
        }
    kolmar::test::TempDir localeDir;
    if (!chosen) {
        const std::string command = "localedef -i cs_CZ -f UTF-8 '" + (localeDir / "cs_CZ.UTF-8").string() +
                                    "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            ::setenv("LOCPATH", localeDir.path().c_str(), 1);
            chosen = std::setlocale(LC_ALL, "cs_CZ.UTF-8") != nullptr;
        }
    }
    if (!chosen) GTEST_SKIP() << "no locale with a decimal comma is available";
    const bool comma = std::localeconv()->decimal_point[0] == ',';
    const std::string fixed = fixedPointText(45.0078125, 10, 6);
    const std::string coordinate = CoordinateText(-123.456789, Axis::Longitude, 8);
    const std::string integer = integerText(1234567, 9);
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    ASSERT_TRUE(comma);
    EXPECT_EQ(fixed, " 45.007813");
    EXPECT_EQ(coordinate, "-123.45678900");
    EXPECT_EQ(integer, "  1234567");
}

}  // namespace
}  // namespace kolmar::xplane
