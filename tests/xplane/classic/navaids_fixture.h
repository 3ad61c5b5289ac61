// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The navaid passes as the classic navaid file (810) shows them: the pass fixture with the
// rows of the classic file as plain values (an unset field is an empty optional) and the
// lines of the written file.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "navdata/work_table.h"
#include "support/pass_fixture.h"

namespace kolmar::classic {

using navdata::WorkTable;
using test::IlsRow;
using test::NavaidRow;
using test::Position;
using test::bcd;
using test::progressCalls;

// The gauge captions, ANSI (Windows-1250): "ř" is byte F8.
inline const std::string kNavaidCaption = "P\xF8" "enos NDB+VOR";
inline const std::string kIlsCaption = "P\xF8" "enos ILS";

// A record of `navxp`; an empty optional is a field that was never set.
struct NavRecord {
    std::optional<std::int32_t> typ = std::nullopt;
    std::optional<double> lat = std::nullopt;
    std::optional<double> lon = std::nullopt;
    std::optional<std::int32_t> elev = std::nullopt;
    std::optional<std::int32_t> freq = std::nullopt;
    std::optional<std::int32_t> dist = std::nullopt;
    std::optional<double> flags = std::nullopt;
    std::optional<std::string> id = std::nullopt;
    std::optional<std::string> name = std::nullopt;

    bool operator==(const NavRecord&) const = default;
};
void PrintTo(const NavRecord& record, std::ostream* os);


class NavaidsTest : public test::PassTest {
protected:
    // Appends a row of the classic navaid file to `navRows`, setting only the fields given.
    void addNavxp(const NavRecord& record);

    // The records of `navxp` as the rows of the classic navaid file, in the records' order.
    std::vector<NavRecord> navxpRecords();
    // The rows of a table of the classic navaid file's fields, in its current order.
    static std::vector<NavRecord> rowsOf(WorkTable& rows);

    // The data lines of the written "earth_nav.dat" (the header and "99" checked and dropped).
    std::vector<std::string> writtenDataLines();

    // Rows of the classic navaid file written by classic::writeNavaidRows().
    WorkTable navRows = navdata::makeNavxpTable();
};

}  // namespace kolmar::classic
