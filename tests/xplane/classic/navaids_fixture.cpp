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

void PrintTo(const Position& p, std::ostream* os) {
    *os << '"' << p.id << "\" " << std::setprecision(17) << p.lat << ' ' << p.lon << ' ' << p.hdg << " \""
        << p.ident << "\" " << p.bias << ' ' << p.elev;
}

void NavaidsTest::writeOriginal(const std::string& bytes) {
    kolmar::test::writeFile(dir / "earth_nav.ori", bytes);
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

void NavaidsTest::addPosition(WorkTable& table, const Position& p) {
    if (!table.active()) table.open();
    table.append();
    table.setText("id", p.id);
    table.setDouble("lat", p.lat);
    table.setDouble("lon", p.lon);
    if (table.name() == "iloc") table.setDouble("hdg", p.hdg);
    if (table.name() == "idme") table.setDouble("bias", p.bias);
    table.setText("ident", p.ident);
    table.setInteger("elev", p.elev);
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

std::vector<Position> NavaidsTest::positions(WorkTable& table) {
    std::vector<Position> result;
    const bool hasHeading = table.name() == "iloc";
    const bool hasBias = table.name() == "idme";
    for (table.first(); !table.eof(); table.next())
        result.push_back(Position{table.asText("id"), table.asDouble("lat"), table.asDouble("lon"),
                                  hasHeading ? table.asDouble("hdg") : 0.0, table.asText("ident"),
                                  hasBias ? table.asDouble("bias") : 0.0, table.asInteger("elev")});
    return result;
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
