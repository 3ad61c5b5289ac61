// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pass_fixture.h"

#include <iomanip>
#include <type_traits>
#include <variant>

#include "jet/format/value.h"
#include "jet/store/database.h"

namespace kolmar::test {

namespace {

// The stored value of a field: NULL when unset, a boolean as 1 or 0.
template <typename T>
jet::Value valueOf(const std::optional<T>& value) {
    if (!value) return std::monostate{};
    if constexpr (std::is_same_v<T, bool>)
        return std::int64_t{*value ? 1 : 0};
    else
        return *value;
}

jet::TableData waypointTable() {
    return jet::TableData{"Waypoints",
                          {{"ID", jet::ColumnType::Long},
                           {"Ident", jet::ColumnType::Text, 5},
                           {"Collocated", jet::ColumnType::Boolean},
                           {"Name", jet::ColumnType::Text, 30},
                           {"Latitude", jet::ColumnType::Double},
                           {"Longtitude", jet::ColumnType::Double},
                           {"NavaidID", jet::ColumnType::Long}},
                          {}};
}

void addWaypoint(jet::TableData& table, const Point& point) {
    const auto id = static_cast<std::int64_t>(table.rows.size() + 1);
    table.rows.push_back({id, valueOf(point.ident), std::int64_t{0}, std::string("WAYPOINT"),
                          valueOf(point.latitude), valueOf(point.longitude), std::monostate{}});
}

// Re-opens `dataset` (a table or a query) on the tables as they now are.
template <typename Dataset>
void reopen(Dataset& dataset) {
    if (dataset.active()) dataset.close();
    dataset.open();
}

}  // namespace

void PrintTo(const Position& p, std::ostream* os) {
    *os << '"' << p.id << "\" " << std::setprecision(17) << p.lat << ' ' << p.lon << ' ' << p.hdg << " \""
        << p.ident << "\" " << p.bias << ' ' << p.elev;
}

std::int64_t bcd(std::int64_t digits) { return std::stoll(std::to_string(digits), nullptr, 16); }

PassTest::PassTest(bool workingStore) {
    state.XpPath = dir.folderString();
    state.DataDir = dir.path().string();  // where the sums of the files written are recorded
    state.progress = &progress;
    if (!workingStore) return;
    state.db.ND.openWorkingStore();
    setCycleName(kCycleName);
}

void PassTest::setCycleName(const std::string& cycleName) {
    state.db.ND.putTable(jet::TableData{"config",
                                        {{"key", jet::ColumnType::Text, 50}, {"val", jet::ColumnType::Text, 50}},
                                        {{std::string("CycleName"), cycleName}}});
    reopen(state.db.configq);
}

void PassTest::putWaypoints(const std::vector<Point>& points) {
    jet::TableData waypoints = waypointTable();
    for (const Point& point : points) addWaypoint(waypoints, point);
    state.db.ND.putTable(waypoints);
}

void PassTest::putLegs(const std::vector<Leg>& legs) {
    jet::TableData waypoints = waypointTable();
    jet::TableData airways{"Airways", {{"ID", jet::ColumnType::Long}, {"Ident", jet::ColumnType::Text, 6}}, {}};
    jet::TableData airwayLegs{"AirwayLegs",
                              {{"ID", jet::ColumnType::Long},
                               {"AirwayID", jet::ColumnType::Long},
                               {"Level", jet::ColumnType::Text, 1},
                               {"Waypoint1ID", jet::ColumnType::Long},
                               {"Waypoint2ID", jet::ColumnType::Long}},
                              {}};
    for (const Leg& leg : legs) {
        const auto id = static_cast<std::int64_t>(airwayLegs.rows.size() + 1);
        addWaypoint(waypoints, leg.from);
        const auto fromId = static_cast<std::int64_t>(waypoints.rows.size());
        addWaypoint(waypoints, leg.to);
        const auto toId = static_cast<std::int64_t>(waypoints.rows.size());
        airways.rows.push_back({id, leg.airway});
        airwayLegs.rows.push_back({id, id, valueOf(leg.level), fromId, toId});
    }
    state.db.ND.putTable(waypoints);
    state.db.ND.putTable(airways);
    state.db.ND.putTable(airwayLegs);
}

void PassTest::putNavaids(const std::vector<NavaidRow>& rows) {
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
    reopen(state.db.Nav);
}

void PassTest::putIls(const std::vector<IlsRow>& rows) {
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
    reopen(state.db.ilsq);
}

void PassTest::writeOriginal(const std::string& bytes) {
    writeFile(dir / "earth_nav.ori", bytes);
}

void PassTest::addPosition(navdata::WorkTable& table, const Position& p) {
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

std::vector<Position> PassTest::positions(navdata::WorkTable& table) {
    std::vector<Position> result;
    const bool hasHeading = table.name() == "iloc";
    const bool hasBias = table.name() == "idme";
    for (table.first(); !table.eof(); table.next())
        result.push_back(Position{table.asText("id"), table.asDouble("lat"), table.asDouble("lon"),
                                  hasHeading ? table.asDouble("hdg") : 0.0, table.asText("ident"),
                                  hasBias ? table.asDouble("bias") : 0.0, table.asInteger("elev")});
    return result;
}

void PassTest::prepareKeys() {
    state.db.crm.execute();
    state.db.keys.open();
}

void PassTest::orderAirwayByLeg() {
    ASSERT_EQ(state.db.airway.sql.size(), 3u);
    state.db.airway.sql[2] = "ORDER BY AirwayLegs.ID;";
}

std::vector<std::string> PassTest::storedKeys() {
    std::vector<std::string> keys;
    auto result = state.db.ND.select("SELECT klic FROM keys ORDER BY klic");
    for (const auto& row : result->rows()) {
        const auto* text = std::get_if<std::string>(&row.at(0));
        keys.push_back(text ? *text : std::string("<null>"));
    }
    return keys;
}

std::vector<std::string> PassTest::segmentRecords() {
    std::vector<std::string> records;
    navdata::WorkTable& air_m = state.air_m;
    for (air_m.first(); !air_m.eof(); air_m.next()) {
        records.push_back(air_m.asText("key") + "|" + air_m.asText("key1") + "|" + air_m.asText("av"));
    }
    return records;
}

std::string xplaneFile(int version, const std::vector<std::string>& dataLines) {
    std::string text = "I\r\n" + std::to_string(version) + " Version - 2013.10\r\n\r\n";
    for (const std::string& line : dataLines) text += line + "\r\n";
    return text + "99\r\n";
}

std::vector<std::string> progressCalls(std::string_view caption, int rows, bool pumpAtStart) {
    std::vector<std::string> calls{"show " + std::string(caption) + " " + std::to_string(rows)};
    if (pumpAtStart) calls.push_back("pump");
    for (int row = 0; row < rows; ++row) {
        calls.push_back("advance");
        calls.push_back("pump");
    }
    return calls;
}

}  // namespace kolmar::test
