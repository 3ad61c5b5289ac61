// SPDX-License-Identifier: GPL-3.0-or-later
// The version line of the X-Plane 11/12 files: XP-FIX1101 and XP-NAV1150 ask for the
// four-digit AIRAC cycle ("data cycle 1602", read by X-Plane as the cycle it shows) and an
// eight-digit build date; here the build date is the cycle's effective date.

#include <gtest/gtest.h>

#include "support/case_names.h"
#include "xplane/xp11/file_header.h"

namespace kolmar::xp11 {
namespace {

TEST(VersionLine, CarriesTheCycleAndItsEffectiveDate) {
    EXPECT_EQ(versionLine(1150, "NavXP1150", "1310"),
              "1150 Version - data cycle 1310, build 20130919, metadata NavXP1150. "
              "Converted by kolmar from the FS Wilco navigation database.");
}

TEST(VersionLine, HasNoBuildDateForACycleNameThatIsNoCycle) {
    EXPECT_EQ(versionLine(1101, "FixXP1101", "13A0").substr(0, 54),
              "1101 Version - data cycle 13A0, build 00000000, metada");
}

struct CycleCase {
    const char* name;
    const char* cycle;
    const char* effective;
};

void PrintTo(const CycleCase& test, std::ostream* os) { *os << test.name; }

class AiracCycles : public testing::TestWithParam<CycleCase> {};

TEST_P(AiracCycles, TakeEffectOnTheirDate) {
    EXPECT_EQ(airacEffectiveDate(GetParam().cycle), GetParam().effective);
}

// Dates of the published AIRAC calendar.
const CycleCase kCycleCases[] = {
    {"FirstOf2009", "0901", "20090115"},
    {"LastOf2009", "0913", "20091217"},
    {"OctoberOf2013", "1310", "20130919"},
    {"FirstOf2020", "2001", "20200102"},
    {"FourteenthOf2020", "2014", "20201231"},
    {"NoFourteenthIn2021", "2114", ""},
    {"FirstOf2024", "2401", "20240125"},
    {"CycleZero", "2400", ""},
    {"NotFourDigits", "241", ""},
};

INSTANTIATE_TEST_SUITE_P(Calendar, AiracCycles, testing::ValuesIn(kCycleCases), kolmar::test::ByCaseName());

}  // namespace
}  // namespace kolmar::xp11
