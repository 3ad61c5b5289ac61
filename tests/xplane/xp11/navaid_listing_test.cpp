// SPDX-License-Identifier: GPL-3.0-or-later
// The rows the X-Plane 11/12 navaid file lists for the navaid records, and their order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xplane/xp11/navaid_listing.h"

namespace kolmar::xp11 {
namespace {

using navdata::NavaidKind;

navdata::Station at(std::string ident) { return navdata::Station{50.1, 14.26, 300, 11390, std::move(ident)}; }

navdata::Navaid navaid(NavaidKind kind, std::string ident, std::string name) {
    return navdata::Navaid{kind, at(std::move(ident)), std::move(name), 25, 3.5};
}

struct Listed {
    int code;
    std::string ident;
    std::string name;
    bool operator==(const Listed&) const = default;
};
void PrintTo(const Listed& l, std::ostream* os) { *os << l.code << ' ' << l.ident << " \"" << l.name << '"'; }

std::vector<Listed> listed(const navdata::NavaidRecords& records) {
    std::vector<Listed> result;
    for (const ListedRow& row : listedRows(records))
        result.push_back({row.values.code, row.values.ident, row.values.name});
    return result;
}

// Rows by row code, then name without regard to case; a TACAN is a row 3 navaid listed after
// the VORs, whatever its name; a VOR-DME and a VORTAC give their DME; ILS parts are named by
// their kind; a localizer of an unknown category and a navaid of another kind give no row.
TEST(NavaidListing, RowsByKindInTheOrderOfTheFile) {
    navdata::NavaidRecords records;
    records.add(navaid(NavaidKind::Tacan, "T1", ""));
    records.add(navaid(NavaidKind::VorDme, "V2", "zulu"));
    records.add(navaid(NavaidKind::Vor, "V1", "ALPHA"));
    records.add(navaid(NavaidKind::Other, "X", "OTHER"));
    records.add(navaid(NavaidKind::Ndb, "N1", "Zulu"));
    records.add(navaid(NavaidKind::Vortac, "V3", "Zulu"));
    records.add(navdata::Localizer{at("IAB"), "ABCD", "25L", 2, 245.0});
    records.add(navdata::Localizer{at("IAC"), "ABCD", "07", 7, 65.0});
    records.add(navdata::Glideslope{at("IAB"), "ABCD", "25L", 3.0, 245.0});
    records.add(navdata::IlsDme{at("IAB"), "ABCD", "25L", 0.2});
    records.add(navaid(NavaidKind::Dme, "D1", "ALPHA"));
    EXPECT_EQ(listed(records), (std::vector<Listed>{{2, "N1", "Zulu NDB"},
                                                    {3, "V1", "ALPHA VOR"},
                                                    {3, "V2", "zulu VOR-DME"},
                                                    {3, "V3", "Zulu VORTAC"},
                                                    {3, "T1", " TACAN"},
                                                    {4, "IAB", "ILS-cat-II"},
                                                    {6, "IAB", "GS"},
                                                    {12, "IAB", "DME-ILS"},
                                                    {12, "V2", "zulu VOR-DME DME"},
                                                    {12, "V3", "Zulu VORTAC DME"},
                                                    {13, "D1", "ALPHA DME"}}));
}

// The figures: a VOR's and a TACAN's the slaved variation; a glideslope's the angle x 100 000
// + the course brought below 360.
TEST(NavaidListing, FiguresOfEachKind) {
    navdata::NavaidRecords records;
    records.add(navaid(NavaidKind::Tacan, "T1", "T"));
    records.add(navdata::Glideslope{at("IAB"), "ABCD", "25L", 3.125, 365.5});
    const std::vector<ListedRow> rows = listedRows(records);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].values.figure, 3.5);
    EXPECT_EQ(rows[0].values.range, 25);
    EXPECT_EQ(rows[1].values.figure, 312005.5);
    EXPECT_EQ(rows[1].values.airport, "ABCD");
    EXPECT_EQ(rows[1].values.runway, "25L");
    EXPECT_EQ(rows[1].listName, "ABCD 25L GS");
}

}  // namespace
}  // namespace kolmar::xp11
