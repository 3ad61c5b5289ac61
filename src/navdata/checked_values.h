// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Values of the navigation database checked before a pass converts them: positions within
// -90 to 90 and -180 to 180 and figures within their range, so that no value outside them
// (NaN included) reaches a conversion to an integer or a coordinate text; and IDs that are
// whole numbers of a Long Integer. A value outside fails naming the table, the row or column
// and the value.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "jet/store/dataset.h"

namespace kolmar::navdata {

// The range of one column of a row set, and the columns that name a row in a message.
struct ColumnRange {
    std::string_view column;  // as the row set names it ("Waypoints_1.Latitude")
    std::string_view table;   // the table the value comes from
    double low;
    double high;
    std::vector<std::string_view> rowNames;  // columns of the row set ("ID", "Ident")
};

// Checks every row of an open row set; the first value outside its range fails.
void checkRanges(const jet::Dataset& rows, const std::vector<ColumnRange>& ranges);

// The whole number of an ID column at a row (0 when empty); anything else, a number beyond a
// Long Integer included, fails naming table, column and value.
std::int64_t idAt(const jet::Dataset& rows, std::size_t row, int field, std::string_view table,
                  std::string_view column);

}  // namespace kolmar::navdata
