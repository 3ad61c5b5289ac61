// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding of the BCD-coded frequencies into X-Plane's units.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "navdata/frequency.h"
#include "platform/error.h"

namespace kolmar::navdata {
namespace {

// The stored integer whose eight hexadecimal digits read as the decimal digits given, as
// the database holds it (a 32-bit signed value).
std::int64_t stored(const std::string& digits) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16)));
}

struct FrequencyCase {
    const char* digits;  // T, the stored value in hexadecimal
    bool ndb;
    std::int32_t freqi;
};

TEST(DecodeFrequency, Examples) {
    const FrequencyCase cases[] = {
        {"01139000", false, 11390},   // VOR on 113.90 MHz
        {"01103500", false, 11035},   // 110.35 MHz
        {"03450000", true, 345},      // NDB on 345 kHz
        {"03825000", true, 382},      // 382.5 kHz: the half goes to the even integer
        {"04155000", true, 416},      // 415.5 kHz
        {"00002950", false, 29},      // x * 100 just below the half in extended precision
        {"00012050", false, 121},     // just above it
        {"00000000", false, 0},       // an empty Freq reads as 0
        {"00000000", true, 0},
        {"80000000", false, 800000},  // a negative value: D = 80 000 000
        {"80000000", true, 8000},
        {"99999999", false, 1000000},
        {"99999999", true, 10000},
        {"01234567", true, 123},
    };
    for (const FrequencyCase& c : cases)
        EXPECT_EQ(decodeFrequency(stored(c.digits), c.ndb), c.freqi) << c.digits << (c.ndb ? " NDB" : "");
}

TEST(DecodeFrequency, HexadecimalDigitsFail) {
    const char* const cases[] = {"0113A000", "0113E000", "FFFFFFFF", "0000000B"};
    for (const char* t : cases) {
        for (const bool ndb : {false, true}) {
            try {
                decodeFrequency(stored(t), ndb);
                ADD_FAILURE() << t << " decoded";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()), "'" + std::string(t) + "' is not a valid floating point value");
            }
        }
    }
}

}  // namespace
}  // namespace kolmar::navdata
