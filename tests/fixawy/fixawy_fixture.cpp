// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixawy/fixawy_fixture.h"

#include <variant>

#include "jet/store/database.h"

namespace kolmar::classic::test {

namespace {

jet::Value textValue(const std::optional<std::string>& text) {
    if (!text) return std::monostate{};
    return *text;
}

jet::Value doubleValue(const std::optional<double>& value) {
    if (!value) return std::monostate{};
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
    table.rows.push_back({id, textValue(point.ident), std::int64_t{0}, std::string("WAYPOINT"),
                          doubleValue(point.latitude), doubleValue(point.longitude), std::monostate{}});
}

}  // namespace

PassTest::PassTest(bool workingStore) {
    state.XpPath = dir.folderString();
    state.DataDir = dir.path().string();  // where the sums of the files written are recorded
    state.progress = &progress;
    if (!workingStore) return;
    state.db.ND.openWorkingStore();
    state.db.ND.putTable(jet::TableData{"config",
                                        {{"key", jet::ColumnType::Text, 50}, {"val", jet::ColumnType::Text, 50}},
                                        {{std::string("CycleName"), std::string(kCycleName)}}});
    state.db.configq.open();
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
        airwayLegs.rows.push_back({id, id, textValue(leg.level), fromId, toId});
    }
    state.db.ND.putTable(waypoints);
    state.db.ND.putTable(airways);
    state.db.ND.putTable(airwayLegs);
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

}  // namespace kolmar::classic::test
