// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of the database file read in place: lookups by value, commands that change a table
// the engine has been reading, and the held rows themselves. Uses the region fixture (nd.mdb
// and its TSV tables, made by an independent Jet library).

#include <gtest/gtest.h>

#include <limits>

#include "jet/store/database.h"
#include "jet/store/held_rows.h"
#include "platform/error.h"
#include "support/jet_support.h"
#include "support/region_tables.h"
#include "support/test_support.h"

namespace kolmar::jet::test {
namespace {

class HeldTables : public ::testing::Test {
protected:
    void SetUp() override { openFile(database, regionDatabase()); }

    std::vector<std::vector<Value>> rows(const std::string& sql) { return database.select(sql)->rows(); }
    Value single(const std::string& sql) {
        const auto result = rows(sql);
        if (result.size() != 1 || result[0].size() != 1) return Value{std::string("not one value")};
        return result[0][0];
    }

    Database database;
};

TEST_F(HeldTables, LookupsByIntegerColumnsMatchWhateverTheComparedValue) {
    const TableData waypoints = regionTable("Waypoints");
    const TableData runways = regionTable("Runways");
    const Value ident = rowWithId(waypoints, "ID", 2)[columnIndex(waypoints, "Ident")];
    // The same row by an integer, a text and a fraction: the engine's own lookup serves the
    // first, SQLite's test of every row the others.
    for (const char* key : {"2", "'2'", "2.0"})
        EXPECT_TRUE(sameValue(single(std::string("select Ident from Waypoints where ID = ") + key), ident)) << key;
    EXPECT_TRUE(rows("select Ident from Waypoints where ID = 999999").empty());
    EXPECT_TRUE(rows("select Ident from Waypoints where ID = -1").empty());

    // A column that neither rises nor is unique: every runway of an airport, in stored order.
    const std::size_t airportColumn = columnIndex(runways, "AirportID");
    const std::int64_t airport = std::get<std::int64_t>(runways.rows.front()[airportColumn]);
    std::vector<Value> expected;
    for (const auto& row : runways.rows)
        if (std::get<std::int64_t>(row[airportColumn]) == airport) expected.push_back(row[columnIndex(runways, "ID")]);
    const auto found =
        rows("select Runways.ID from Airports inner join Runways on Airports.ID = Runways.AirportID where Airports.ID = " +
             std::to_string(airport));
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(sameValue(found[i][0], expected[i]));
}

TEST_F(HeldTables, CommandsChangeATableWhetherOrNotItWasReadBefore) {
    const std::size_t count = regionTable("Airways").rows.size();
    // Read first, then changed.
    ASSERT_EQ(rows("select ID from Airways").size(), count);
    database.execute("update Airways set Ident = 'ZZ9' where ID = 1");
    database.execute("insert into Airways (ID, Ident) values (100000, 'NEW1')");
    EXPECT_TRUE(sameValue(single("select Ident from Airways where ID = 1"), Value{std::string("ZZ9")}));
    EXPECT_TRUE(sameValue(single("select count(*) from Airways"), Value{std::int64_t(count + 1)}));

    // Changed before anything read it.
    database.execute("delete from Runways where ID = 1");
    EXPECT_TRUE(rows("select ID from Runways where ID = 1").empty());
    EXPECT_EQ(rows("select ID from Runways").size(), regionTable("Runways").rows.size() - 1);

    // A table dropped is gone, read before or not.
    ASSERT_FALSE(rows("select ID from Navaids").empty());
    database.execute("drop table Navaids");
    database.execute("drop table Airports");
    EXPECT_EQ(kolmar::test::errorOf([&] { database.select("select ID from Navaids"); }),
              "Cannot run statement \"select ID from Navaids\": no such table: Navaids.");
    EXPECT_EQ(kolmar::test::errorOf([&] { database.select("select ID from Airports"); }),
              "Cannot run statement \"select ID from Airports\": no such table: Airports.");
    // The file is as it was: another connection reads every row.
    Database other;
    openFile(other, regionDatabase());
    EXPECT_EQ(other.select("select ID from Navaids")->rows().size(), regionTable("Navaids").rows.size());
}

TEST(HeldRows, KeepsValuesAndFindsRowsByIntegerValue) {
    detail::HeldRows held("T", {{"ID", "INTEGER"}, {"Name", "TEXT COLLATE JET"}}, true);
    const std::vector<std::vector<Value>> input = {{std::int64_t{7}, std::string("a\0b", 3)},
                                                   {std::int64_t{3}, std::string("")},
                                                   {Value{}, 1.5},
                                                   {std::int64_t{7}, Value{}}};
    for (const auto& row : input) held.append(row);
    for (std::size_t r = 0; r < input.size(); ++r)
        for (std::size_t c = 0; c < 2; ++c) EXPECT_TRUE(sameValue(held.value(r, c), input[r][c])) << r << " " << c;
    EXPECT_EQ(held.kind(0, 1), detail::HeldRows::Kind::Text) << "a text holding a zero byte";
    EXPECT_EQ(held.kind(1, 1), detail::HeldRows::Kind::TerminatedText);
    EXPECT_FALSE(held.firstColumnIsKey());
    EXPECT_TRUE(held.integersOnly(0));
    EXPECT_FALSE(held.integersOnly(1));

    const auto rowsOf = [&held](std::int64_t key) {
        const auto [first, last] = held.rowsWith(0, key);
        return std::vector<std::uint32_t>(first, last);
    };
    EXPECT_EQ(rowsOf(7), (std::vector<std::uint32_t>{0, 3}));
    EXPECT_EQ(rowsOf(3), (std::vector<std::uint32_t>{1}));
    EXPECT_TRUE(rowsOf(5).empty());

    // IDs 1, 2, 3 in stored order: each found in its place, and the column may be the row id.
    detail::HeldRows numbered("N", {{"ID", "INTEGER"}}, true);
    for (std::int64_t id : {1, 2, 3}) numbered.append({id});
    EXPECT_TRUE(numbered.firstColumnIsKey());
    for (std::int64_t id : {0, 1, 2, 3, 4}) {
        const auto [first, last] = numbered.rowsWith(0, id);
        const bool present = id >= 1 && id <= 3;
        ASSERT_EQ(last - first, present ? 1 : 0) << id;
        if (present) {
            EXPECT_EQ(*first, id - 1);
        }
    }
    EXPECT_EQ(numbered.declaration(true), "(\"ID\" INTEGER PRIMARY KEY)");
}

// The values of an integer column, in stored order: close together (counted into place), or
// spread (sorted), each value's rows are found in stored order.
struct IndexCase {
    const char* name;
    std::vector<std::int64_t> values;
};

class HeldRowsIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(HeldRowsIndex, FindsEveryRowOfAValueInStoredOrder) {
    const std::vector<std::int64_t>& values = GetParam().values;
    detail::HeldRows held("T", {{"Key", "INTEGER"}}, false);
    for (const std::int64_t value : values) held.append({value});
    for (const std::int64_t value : values) {
        std::vector<std::uint32_t> expected;
        for (std::size_t r = 0; r < values.size(); ++r)
            if (values[r] == value) expected.push_back(static_cast<std::uint32_t>(r));
        const auto [first, last] = held.rowsWith(0, value);
        EXPECT_EQ(std::vector<std::uint32_t>(first, last), expected) << value;
    }
    EXPECT_EQ(held.rowsWith(0, 12345678).first, held.rowsWith(0, 12345678).second);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldRowsIndex,
    ::testing::Values(IndexCase{"CloseWithRepeats", {5, 3, 5, 4, 3, 9, 5, 4}},
                      IndexCase{"CloseAndNegative", {-2, 1, -3, 0, -2, 1}},
                      IndexCase{"Spread", {1000000, 7, 500000, 7, 3000000, 1000000}},
                      IndexCase{"AtTheEndsOfTheRange",
                                {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
                                 0, std::numeric_limits<std::int64_t>::max()}}),
    [](const ::testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolmar::jet::test
