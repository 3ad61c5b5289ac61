// SPDX-License-Identifier: GPL-3.0-or-later
#include "navaids/navaids_fixture.h"

#include <iomanip>
#include <sstream>
#include <variant>

#include "jet/store/database.h"
#include "jet/format/value.h"
#include "xplane/classic/navaid_rows.h"

namespace kolmar::navdata::test {

namespace {

template <typename T>
jet::Value valueOf(const std::optional<T>& value) {
    if (!value) return std::monostate{};
    if constexpr (std::is_same_v<T, bool>)
        return std::int64_t{*value ? 1 : 0};
    else
        return *value;
}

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

std::vector<std::string> gaugeCalls(std::string_view caption, int rows) {
    std::vector<std::string> calls{"show " + std::string(caption) + " " + std::to_string(rows)};
    for (int i = 0; i < rows; ++i) {
        calls.push_back("advance");
        calls.push_back("pump");
    }
    return calls;
}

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

std::int64_t bcd(std::int64_t digits) { return std::stoll(std::to_string(digits), nullptr, 16); }

NavaidsTest::NavaidsTest() {
    state.DataDir = dir.path().string();
    state.XpPath = dir.folderString();
    state.progress = &progress;
    state.db.ND.openWorkingStore();
    setCycleName(kCycleName);
}

void NavaidsTest::setCycleName(const std::string& cycleName) {
    state.db.ND.putTable(jet::TableData{"config",
                                        {{"key", jet::ColumnType::Text, 50}, {"val", jet::ColumnType::Text, 50}},
                                        {{std::string("CycleName"), cycleName}}});
    if (state.db.configq.active()) state.db.configq.close();
    state.db.configq.open();
}

void NavaidsTest::writeOriginal(const std::string& bytes) {
    kolmar::test::writeFile(dir / "earth_nav.ori", bytes);
}

void NavaidsTest::putNavaids(const std::vector<NavaidRow>& rows) {
    // The columns of table Navaids as the region fixture's tables/Navaids.tsv shows them.
    jet::TableData table{"Navaids",
                         {{"ID", jet::ColumnType::Long},
                          {"Ident", jet::ColumnType::Text, 4},
                          {"Type", jet::ColumnType::Byte},
                          {"Name", jet::ColumnType::Text, 38},
                          {"Freq", jet::ColumnType::Long},
                          {"Channel", jet::ColumnType::Text, 4},
                          {"Usage", jet::ColumnType::Text, 1},
                          {"Latitude", jet::ColumnType::Double},
                          {"Longtitude", jet::ColumnType::Double},
                          {"Elevation", jet::ColumnType::Integer},
                          {"SlavedVar", jet::ColumnType::Double}},
                         {}};
    for (const NavaidRow& row : rows) {
        const auto id = static_cast<std::int64_t>(table.rows.size() + 1);
        table.rows.push_back({id, valueOf(row.ident), valueOf(row.type), valueOf(row.name),
                              valueOf(row.freq), std::monostate{}, valueOf(row.usage),
                              valueOf(row.latitude), valueOf(row.longitude), valueOf(row.elevation),
                              std::monostate{}});
    }
    state.db.ND.putTable(table);
    if (state.db.Nav.active()) state.db.Nav.close();
    state.db.Nav.open();
}

void NavaidsTest::putIls(const std::vector<IlsRow>& rows) {
    // The columns as the region fixture's tables/Airports.tsv, Runways.tsv and ILSes.tsv show them.
    jet::TableData airports{"Airports", {{"ID", jet::ColumnType::Long}, {"ICAO", jet::ColumnType::Text, 4}}, {}};
    jet::TableData runways{"Runways",
                           {{"ID", jet::ColumnType::Long},
                            {"AirportID", jet::ColumnType::Long},
                            {"Ident", jet::ColumnType::Text, 3},
                            {"TrueHeading", jet::ColumnType::Double}},
                           {}};
    jet::TableData ilses{"ILSes",
                         {{"ID", jet::ColumnType::Long},
                          {"RunwayID", jet::ColumnType::Long},
                          {"Freq", jet::ColumnType::Long},
                          {"GsAngle", jet::ColumnType::Double},
                          {"Latitude", jet::ColumnType::Double},
                          {"Longtitude", jet::ColumnType::Double},
                          {"Category", jet::ColumnType::Byte},
                          {"Ident", jet::ColumnType::Text, 5},
                          {"HasDme", jet::ColumnType::Boolean},
                          {"elevation", jet::ColumnType::Integer}},
                         {}};
    for (const IlsRow& row : rows) {
        const auto id = static_cast<std::int64_t>(ilses.rows.size() + 1);
        airports.rows.push_back({id, row.icao});
        runways.rows.push_back({id, id, row.runway, valueOf(row.trueHeading)});
        ilses.rows.push_back({id, id, valueOf(row.freq), valueOf(row.gsAngle), valueOf(row.latitude),
                              valueOf(row.longitude), valueOf(row.category), row.ident,
                              valueOf(row.hasDme), valueOf(row.elevation)});
    }
    state.db.ND.putTable(airports);
    state.db.ND.putTable(runways);
    state.db.ND.putTable(ilses);
    if (state.db.ilsq.active()) state.db.ilsq.close();
    state.db.ilsq.open();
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
    WorkTable rows = classic::navaidRowTable(state.navxp);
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

}  // namespace kolmar::navdata::test
