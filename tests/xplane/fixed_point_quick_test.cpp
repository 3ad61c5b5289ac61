// SPDX-License-Identifier: GPL-3.0-or-later
// The quick way of fixedPointText against the 18-digit decimal form it stands for: values of
// every size, coordinates as the database holds them, exact halves of the last decimal and
// the doubles next to them, and the documented edge cases.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "xplane/xplane_text.h"

namespace kolmar::xplane {
namespace {

std::vector<double> testValues() {
    std::vector<double> values = {0.0,         -0.0,        45.0078125,   0.001953125, 14.001953125, 9.9999996,
                                  9.9999999,   99.9999999,  -0.0000001,   -0.04,       -0.05,        0.25,
                                  0.0625,      300245.12,   330220.613,   1e-21,       4294967295.5, 4294967296.0,
                                  123456789.1, 5e-7,        0.0000005,    -180.0,      179.9999995,  1e300};
    std::mt19937_64 random(1310);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        // Any size, any bits.
        values.push_back(std::ldexp(unit(random) + 0.5, static_cast<int>(random() % 100) - 70) *
                         (random() % 2 ? 1 : -1));
        // Coordinates with 6 or 8 decimals, as the database stores them.
        const double scale = random() % 2 ? 1e6 : 1e8;
        values.push_back(std::round((unit(random) * 360 - 180) * scale) / scale);
    }
    // Halves of the last decimal for 1 to 9 decimals, and their neighbours.
    for (int decimals = 0; decimals <= 9; ++decimals) {
        for (int i = 0; i < 500; ++i) {
            const double half = (static_cast<double>(random() % 2000000) + 0.5) / std::pow(10.0, decimals);
            values.push_back(half);
            values.push_back(std::nextafter(half, 0.0));
            values.push_back(std::nextafter(half, 1e9));
        }
    }
    return values;
}

TEST(FixedPointQuick, AgreesWithTheEighteenDigitForm) {
    int mismatches = 0;
    for (const double value : testValues()) {
        for (const int decimals : {0, 1, 3, 6, 8, 9, 10}) {
            const std::string quick = fixedPointText(value, 11, decimals);
            const std::string digits = fixedPointTextByDigits(value, 11, decimals);
            if (quick != digits && mismatches++ < 10)
                ADD_FAILURE() << value << " with " << decimals << " decimals: " << quick << " instead of " << digits;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace kolmar::xplane
