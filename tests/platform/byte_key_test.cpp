// SPDX-License-Identifier: GPL-3.0-or-later
// The bits from which sort keys are built order as the numbers they stand for.

#include "platform/byte_key.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kolmar::platform {
namespace {

std::string bigEndian(std::uint64_t bits, int bytes) {
    std::string out;
    appendBigEndian(out, bits, bytes);
    return out;
}

TEST(OrderedBits, IntegersOfEveryWidthOrderAsTheirValues) {
    for (int bytes : {2, 4, 8}) {
        const std::int64_t most = bytes == 8 ? std::numeric_limits<std::int64_t>::max() : (std::int64_t{1} << (8 * bytes - 1)) - 1;
        const std::vector<std::int64_t> rising = {-most - 1, -most, -256, -1, 0, 1, 255, 256, most};
        for (std::size_t i = 1; i < rising.size(); ++i)
            EXPECT_LT(bigEndian(orderedIntegerBits(rising[i - 1], bytes), bytes),
                      bigEndian(orderedIntegerBits(rising[i], bytes), bytes))
                << rising[i - 1] << " and " << rising[i] << " in " << bytes << " bytes";
    }
    // The Jet index form of a Long: 0x80000000 flipped in.
    EXPECT_EQ(bigEndian(orderedIntegerBits(1, 4), 4), std::string("\x80\x00\x00\x01", 4));
    EXPECT_EQ(bigEndian(orderedIntegerBits(-1, 4), 4), std::string("\x7F\xFF\xFF\xFF", 4));
}

TEST(OrderedBits, DoublesOrderAsTheirValuesWithNanLast) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> rising = {-inf, -1e300, -1.5, -std::numeric_limits<double>::denorm_min(), -0.0, 0.0,
                                        std::numeric_limits<double>::denorm_min(), 1.5, 1e300, inf,
                                        std::numeric_limits<double>::quiet_NaN()};
    for (std::size_t i = 1; i < rising.size(); ++i)
        EXPECT_LT(bigEndian(orderedDoubleBits(rising[i - 1]), 8), bigEndian(orderedDoubleBits(rising[i]), 8))
            << rising[i - 1] << " and " << rising[i];
}

}  // namespace
}  // namespace kolmar::platform
