// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/classic/navaids_fixture.h"

#include <iomanip>
#include <sstream>

#include "xplane/classic/navaid_rows.h"

namespace kolmar::classic {

namespace {

template <typename T>
void printField(std::ostream* os, const char* name, const std::optional<T>& value) {
    *os << name << '=';
    if (!value)
        *os << "unset";
    else if constexpr (std::is_same_v<T, std::string>)
        *os << '"' << *value << '"';
    else
        *os << std::setprecision(17) << *value;
    *os << ' ';
}

}  // namespace

void PrintTo(const NavRecord& r, std::ostream* os) {
    printField(os, "typ", r.typ);
    printField(os, "lat", r.lat);
    printField(os, "lon", r.lon);
    printField(os, "elev", r.elev);
    printField(os, "freq", r.freq);
    printField(os, "dist", r.dist);
    printField(os, "flags", r.flags);
    printField(os, "id", r.id);
    printField(os, "name", r.name);
}

void NavaidsTest::addNavxp(const NavRecord& r) {
    WorkTable& t = navRows;
    if (!t.active()) t.open();
    t.append();
    if (r.typ) t.setInteger("typ", *r.typ);
    if (r.lat) t.setDouble("lat", *r.lat);
    if (r.lon) t.setDouble("lon", *r.lon);
    if (r.elev) t.setInteger("elev", *r.elev);
    if (r.freq) t.setInteger("freq", *r.freq);
    if (r.dist) t.setInteger("dist", *r.dist);
    if (r.flags) t.setDouble("flags", *r.flags);
    if (r.id) t.setText("id", *r.id);
    if (r.name) t.setText("name", *r.name);
}

std::vector<NavRecord> NavaidsTest::navxpRecords() {
    WorkTable rows = navaidRowTable(state.navxp);
    return rowsOf(rows);
}

std::vector<NavRecord> NavaidsTest::rowsOf(WorkTable& t) {
    std::vector<NavRecord> records;
    auto integer = [&](const char* f) -> std::optional<std::int32_t> {
        const int i = t.fieldIndex(f);
        return t.isSet(i) ? std::optional(t.asInteger(i)) : std::nullopt;
    };
    auto real = [&](const char* f) -> std::optional<double> {
        const int i = t.fieldIndex(f);
        return t.isSet(i) ? std::optional(t.asDouble(i)) : std::nullopt;
    };
    auto text = [&](const char* f) -> std::optional<std::string> {
        const int i = t.fieldIndex(f);
        return t.isSet(i) ? std::optional(t.asText(i)) : std::nullopt;
    };
    for (t.first(); !t.eof(); t.next())
        records.push_back(NavRecord{integer("typ"), real("lat"), real("lon"), integer("elev"),
                                    integer("freq"), integer("dist"), real("flags"), text("id"),
                                    text("name")});
    return records;
}

std::vector<std::string> NavaidsTest::writtenDataLines() {
    std::vector<std::string> lines = kolmar::test::readCrlfLines(navPath());
    if (lines.size() < 4) {
        ADD_FAILURE() << "the file has " << lines.size() << " lines";
        return {};
    }
    EXPECT_EQ(lines[0], "I");
    EXPECT_EQ(lines[1], "810 Version - 2013.10");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines.back(), "99");
    return std::vector<std::string>(lines.begin() + 3, lines.end() - 1);
}

}  // namespace kolmar::classic
