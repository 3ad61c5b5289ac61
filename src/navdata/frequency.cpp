// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/frequency.h"

#include <cmath>

#include "jet/store/dataset.h"
#include "platform/error.h"

namespace kolmar::navdata {

namespace {

// Navaid kind of an NDB in column Type of table Navaids.
constexpr std::int64_t kNdbType = 5;

}  // namespace

std::int32_t decodeFrequency(std::int64_t storedFreq, bool isNdb) {
    // The stored integer as eight upper-case hexadecimal digits (a negative one as its 32-bit
    // two's complement); they must all be decimal digits.
    const auto bits = static_cast<std::uint32_t>(storedFreq);
    char hex[9];
    static const char kHexDigits[] = "0123456789ABCDEF";
    long long decimal = 0;
    bool decimalOnly = true;
    for (int i = 0; i < 8; ++i) {
        const unsigned nibble = (bits >> (4 * (7 - i))) & 0xFu;
        hex[i] = kHexDigits[nibble];
        if (nibble > 9) decimalOnly = false;
        decimal = decimal * 10 + nibble;
    }
    hex[8] = '\0';
    if (!decimalOnly) throw Error("'" + std::string(hex) + "' is not a valid floating point value");

    // Extended precision, rounded to nearest; the integer is the nearest one, halves to even.
    const long double x = static_cast<long double>(decimal) / 10000.0L;
    const long double value = isNdb ? x : x * 100.0L;
    return static_cast<std::int32_t>(std::nearbyint(value));
}

namespace {

void calculateFreqi(jet::Dataset& rows, bool mayBeNdb) {
    const std::int64_t stored = rows.asInteger("Freq");  // NULL reads as 0
    const bool isNdb = mayBeNdb && rows.asInteger("Type") == kNdbType;
    rows.setCalculated(rows.fieldIndex("freqi"), decodeFrequency(stored, isNdb));
}

}  // namespace

void NavCalcFields(jet::Dataset& nav) { calculateFreqi(nav, true); }

void ilsqCalcFields(jet::Dataset& ilsq) { calculateFreqi(ilsq, false); }

}  // namespace kolmar::navdata
