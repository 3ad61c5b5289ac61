// SPDX-License-Identifier: GPL-3.0-or-later
// The program's queries on the region fixture (nd.mdb and its TSV tables, made by an
// independent Jet library): result columns, values, and the order of the rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "jet/store/database.h"
#include "jet/store/dataset.h"
#include "platform/collation.h"
#include "support/jet_support.h"
#include "support/region_tables.h"

namespace kolmar::jet::test {
namespace {

// The program's queries.
const std::vector<std::string>& configq() { return programStatements().configq.sql; }
const std::vector<std::string>& wpq() { return programStatements().wpq.sql; }
const std::vector<std::string>& airway() { return programStatements().airway.sql; }
const std::vector<std::string>& ilsq() { return programStatements().ilsq.sql; }

const platform::TextCollator& generalOrder() {
    static const platform::TextCollator collator(platform::icuLocaleForLanguageId(1033));
    return collator;
}

class RegionQueries : public ::testing::Test {
protected:
    void SetUp() override { openFile(database, regionDatabase()); }

    std::shared_ptr<ResultData> run(const std::vector<std::string>& lines) { return database.select(crlfText(lines)); }

    void expectRows(const ResultData& actual, const std::vector<std::vector<Value>>& expected) {
        const std::vector<std::vector<Value>> rows = actual.rows();
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t r = 0; r < expected.size(); ++r) {
            ASSERT_EQ(rows[r].size(), expected[r].size());
            for (std::size_t c = 0; c < expected[r].size(); ++c)
                ASSERT_TRUE(sameValue(rows[r][c], expected[r][c]))
                    << "row " << r + 1 << " column " << actual.columnNames()[c] << ": " << show(rows[r][c])
                    << " instead of " << show(expected[r][c]);
        }
    }

    Database database;
};

TEST_F(RegionQueries, ConfigqGivesTheCycleName) {
    const auto result = run(configq());
    EXPECT_EQ(result->columnNames(), (std::vector<std::string>{"key", "val"}));
    ASSERT_EQ(result->rows().size(), 1u);
    EXPECT_EQ(result->rows()[0][1], Value(std::string("1310")));
    // The key compares without regard to letter case.
    const auto upper = database.select("select * from config \r\nwhere key = 'CYCLENAME'\r\n");
    ASSERT_EQ(upper->rows().size(), 1u);
    EXPECT_EQ(upper->rows()[0][1], Value(std::string("1310")));
    EXPECT_TRUE(database.select("select * from config where key = 'CycleNam'")->rows().empty());
}

TEST_F(RegionQueries, WpqHoldsEveryWaypointOrderedByIdentTiesInStoredOrder) {
    const TableData waypoints = regionTable("Waypoints");
    // The expected order: Ident in the database's order, letter case not counting; rows of
    // equal Ident in their stored order (the TSV's).
    std::vector<std::size_t> order(waypoints.rows.size());
    std::iota(order.begin(), order.end(), 0);
    const std::size_t ident = columnIndex(waypoints, "Ident");
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return generalOrder().compareAnsi(std::get<std::string>(waypoints.rows[a][ident]),
                                          std::get<std::string>(waypoints.rows[b][ident])) < 0;
    });
    std::vector<std::vector<Value>> expected;
    for (std::size_t index : order) expected.push_back(waypoints.rows[index]);

    const auto result = run(wpq());
    std::vector<std::string> names;
    for (const Column& column : waypoints.columns) names.push_back(column.name);
    EXPECT_EQ(result->columnNames(), names);
    expectRows(*result, expected);
}

TEST_F(RegionQueries, AirwayNamesItsColumnsAndJoinsEveryLegInOrder) {
    const auto result = run(airway());
    EXPECT_EQ(result->columnNames(),
              (std::vector<std::string>{"AirwayID", "Airways.Ident", "Level", "Waypoints.Ident", "Waypoints.Latitude",
                                        "Waypoints.Longtitude", "Waypoints_1.Ident", "Waypoints_1.Latitude",
                                        "Waypoints_1.Longtitude"}));

    // The join made from the TSV tables: one row per leg.
    const TableData legs = regionTable("AirwayLegs");
    const TableData airways = regionTable("Airways");
    const TableData waypoints = regionTable("Waypoints");
    std::map<std::int64_t, std::size_t> waypointAt, airwayAt;
    for (std::size_t i = 0; i < waypoints.rows.size(); ++i) waypointAt[std::get<std::int64_t>(waypoints.rows[i][0])] = i;
    for (std::size_t i = 0; i < airways.rows.size(); ++i) airwayAt[std::get<std::int64_t>(airways.rows[i][0])] = i;
    struct Joined {
        std::size_t first, airway, leg, second;
    };
    std::vector<Joined> joined;
    const std::size_t airwayId = columnIndex(legs, "AirwayID"), level = columnIndex(legs, "Level");
    const std::size_t first = columnIndex(legs, "Waypoint1ID"), second = columnIndex(legs, "Waypoint2ID");
    for (std::size_t i = 0; i < legs.rows.size(); ++i)
        joined.push_back({waypointAt.at(std::get<std::int64_t>(legs.rows[i][first])),
                          airwayAt.at(std::get<std::int64_t>(legs.rows[i][airwayId])), i,
                          waypointAt.at(std::get<std::int64_t>(legs.rows[i][second]))});
    const std::size_t ident = columnIndex(waypoints, "Ident");
    const auto text = [](const Value& value) { return value.index() == 3 ? std::get<std::string>(value) : std::string(); };
    // ORDER BY the two idents and the level; ties in the stored order of the tables as the
    // FROM clause names them.
    std::stable_sort(joined.begin(), joined.end(), [&](const Joined& a, const Joined& b) {
        const auto& order = generalOrder();
        if (int c = order.compareAnsi(text(waypoints.rows[a.first][ident]), text(waypoints.rows[b.first][ident]))) return c < 0;
        if (int c = order.compareAnsi(text(waypoints.rows[a.second][ident]), text(waypoints.rows[b.second][ident]))) return c < 0;
        if (int c = order.compareAnsi(text(legs.rows[a.leg][level]), text(legs.rows[b.leg][level]))) return c < 0;
        return std::tie(a.first, a.airway, a.leg, a.second) < std::tie(b.first, b.airway, b.leg, b.second);
    });
    std::vector<std::vector<Value>> expected;
    for (const Joined& j : joined) {
        const auto& w1 = waypoints.rows[j.first];
        const auto& w2 = waypoints.rows[j.second];
        expected.push_back({legs.rows[j.leg][airwayId], airways.rows[j.airway][1], legs.rows[j.leg][level], w1[ident],
                            w1[columnIndex(waypoints, "Latitude")], w1[columnIndex(waypoints, "Longtitude")],
                            w2[ident], w2[columnIndex(waypoints, "Latitude")],
                            w2[columnIndex(waypoints, "Longtitude")]});
    }
    expectRows(*result, expected);
}

TEST_F(RegionQueries, IlsqNamesItsColumnsAndJoinsEveryIlsInTheTablesOrder) {
    const auto result = run(ilsq());
    EXPECT_EQ(result->columnNames(),
              (std::vector<std::string>{"ICAO", "ID", "AirportID", "Runways_ID", "Runways.Ident", "TrueHeading",
                                        "RunwayID", "Freq", "Category", "ILSes.Ident", "HasDme", "GsAngle",
                                        "Latitude", "Longtitude", "elevation"}));
    const TableData airports = regionTable("Airports");
    const TableData runways = regionTable("Runways");
    const TableData ilses = regionTable("ILSes");
    std::vector<std::vector<Value>> expected;
    // Without ORDER BY the rows come as the tables hold them: airports, their runways, their ILSes.
    for (const auto& airport : airports.rows)
        for (const auto& runway : runways.rows) {
            if (runway[columnIndex(runways, "AirportID")] != airport[0]) continue;
            for (const auto& ils : ilses.rows) {
                if (ils[columnIndex(ilses, "RunwayID")] != runway[0]) continue;
                const auto at = [&](const char* name) { return ils[columnIndex(ilses, name)]; };
                expected.push_back({airport[1], airport[0], runway[1], runway[0], runway[2], runway[3],
                                    at("RunwayID"), at("Freq"), at("Category"), at("Ident"), at("HasDme"),
                                    at("GsAngle"), at("Latitude"), at("Longtitude"), at("elevation")});
            }
        }
    ASSERT_EQ(expected.size(), ilses.rows.size());
    expectRows(*result, expected);
}

TEST_F(RegionQueries, QueriesOpenAsRowSetsStandingOnTheirFirstRow) {
    struct Case {
        const std::vector<std::string>* lines;
        int rows;
        const char* column;
        const char* firstValue;
    };
    for (const Case& test : {Case{&configq(), 1, "val", "1310"}, Case{&wpq(), 1217, "Ident", nullptr},
                             Case{&airway(), 712, "Airways.Ident", nullptr}, Case{&ilsq(), 37, "ICAO", "EDAC"}}) {
        Query query(&database);
        query.sql = *test.lines;
        query.open();
        EXPECT_EQ(query.recordCount(), test.rows) << query.sql[0];
        EXPECT_FALSE(query.eof());
        if (test.firstValue) {
            EXPECT_EQ(query.asText(test.column), test.firstValue);
        }
        int seen = 0;
        for (query.first(); !query.eof(); query.next()) ++seen;
        EXPECT_EQ(seen, test.rows);
    }
    Table nav(&database);
    nav.tableName = "Navaids";
    nav.open();
    EXPECT_EQ(nav.recordCount(), 106);
    EXPECT_EQ(nav.asText("Ident"), "ABU");
    EXPECT_EQ(nav.asInteger("Type"), 5);
    EXPECT_DOUBLE_EQ(nav.asDouble("Latitude"), 50.993775);
}

// The working store compares and orders texts in the database's order without regard to
// letter case; rows that compare equal keep the order in which the table holds them.
TEST(WorkingStoreOrder, KeyComparisonIgnoresCaseAndTiesKeepStoredOrder) {
    Database database;
    database.openWorkingStore();
    database.putTable({"config",
                       {{"key", ColumnType::Text, 50}, {"val", ColumnType::Text, 50}},
                       {{std::string("Other"), std::string("x")},
                        {std::string("CYCLENAME"), std::string("1311")},
                        {std::string("cyclename"), std::string("1312")}}});
    const auto config = database.select(crlfText(configq()));
    ASSERT_EQ(config->rows().size(), 2u);
    EXPECT_EQ(config->rows()[0][1], Value(std::string("1311")));
    EXPECT_EQ(config->rows()[1][1], Value(std::string("1312")));

    TableData waypoints{"Waypoints", {{"ID", ColumnType::Long}, {"Ident", ColumnType::Text, 5}}, {}};
    const std::vector<std::string> idents = {"abd", "ABC", "ab", "Abc", "abc", "b", "A"};
    for (std::size_t i = 0; i < idents.size(); ++i)
        waypoints.rows.push_back({static_cast<std::int64_t>(i + 1), idents[i]});
    database.putTable(waypoints);
    const auto waypointRows = database.select(crlfText(wpq()));
    std::vector<std::string> order;
    for (const auto& row : waypointRows->rows()) order.push_back(std::get<std::string>(row[1]));
    EXPECT_EQ(order, (std::vector<std::string>{"A", "ab", "ABC", "Abc", "abc", "abd", "b"}));
}

}  // namespace
}  // namespace kolmar::jet::test
