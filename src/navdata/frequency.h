// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decoding of the BCD-coded frequencies of the navigation database, and the calculated field
// `freqi` of the navaid table and the ILS query.

#include <cstdint>

namespace kolmar::jet {
class Dataset;
}

namespace kolmar::navdata {

// The frequency in X-Plane's unit: kHz for an NDB (`isNdb`), 10 kHz otherwise. The stored
// integer, written as eight hexadecimal digits, shows the decimal digits of the frequency
// times 10 000; a digit A to F fails with "'%s' is not a valid floating point value".
std::int32_t decodeFrequency(std::int64_t storedFreq, bool isNdb);

// Calculated-field handlers: set `freqi` of the current row from `Freq` (and `Type`).
void NavCalcFields(jet::Dataset& nav);
void ilsqCalcFields(jet::Dataset& ilsq);

}  // namespace kolmar::navdata
