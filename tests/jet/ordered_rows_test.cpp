// SPDX-License-Identifier: GPL-3.0-or-later
// ORDER BY as the engine applies it to the fetched rows, against the order SQLite itself
// gives: texts by the database's collation (letter case not counting, hyphens weighing less,
// texts beyond ASCII), numbers by value, NULL first, ties in stored order, several columns and
// tables; and the queries it leaves to SQLite (descending order, a column alias, a limit,
// integers mixed with fractions). Tables are made in the working store.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jet/store/database.h"
#include "jet/store/dataset.h"
#include "support/jet_support.h"

namespace kolmar::jet::test {
namespace {

class OrderedRows : public ::testing::Test {
protected:
    void SetUp() override {
        database.openWorkingStore();
        TableData items{"Items",
                        {{"ID", ColumnType::Long},
                         {"Name", ColumnType::Text, 20},
                         {"Score", ColumnType::Double},
                         {"Rank", ColumnType::Long}},
                        {}};
        struct Row {
            const char* name;  // Windows-1252
            Value score;
            Value rank;
        };
        const std::vector<Row> rows = {
            {"co-op", 2.5, std::int64_t{3}},   {"coop", -0.0, std::int64_t{1}},  {"COOP", 0.0, Value{}},
            {"\xC4rger", Value{}, std::int64_t{-2}}, {"Zebra", -7.25, std::int64_t{3}}, {"arger", 2.5, std::int64_t{0}},
            {"", 1e300, std::int64_t{1}},       {"cop", -1e-300, std::int64_t{3}}, {"Coop", 2.5, std::int64_t{3}}};
        for (std::size_t i = 0; i < rows.size(); ++i)
            items.rows.push_back({static_cast<std::int64_t>(i + 1), std::string(rows[i].name), rows[i].score, rows[i].rank});
        database.putTable(items);
    }

    std::vector<std::int64_t> ids(const std::string& sql) {
        std::vector<std::int64_t> out;
        const auto result = database.select(sql);
        for (const auto& row : result->rows()) out.push_back(std::get<std::int64_t>(row.at(0)));
        return out;
    }

    // The rows of a query, checked against the same query with a limit, which SQLite orders.
    std::vector<std::int64_t> checkedIds(const std::string& select, const std::string& rest) {
        const std::vector<std::int64_t> engine = ids(select + " " + rest);
        EXPECT_EQ(engine, ids("SELECT TOP 1000 " + select.substr(7) + " " + rest)) << select << " " << rest;
        return engine;
    }

    Database database;
};

TEST_F(OrderedRows, TextsByTheCollationTiesInStoredOrder) {
    // "" first; a-rger and Ä-rger differ only in the accent; co-op before coop, equal without the
    // hyphen; coop, COOP and Coop are equal and keep their stored order.
    const std::vector<std::int64_t> byName = {7, 6, 4, 1, 2, 3, 9, 8, 5};
    EXPECT_EQ(checkedIds("SELECT ID, Name FROM Items", "ORDER BY Name"), byName);
    EXPECT_EQ(checkedIds("SELECT ID FROM Items", "ORDER BY Items.Name ASC"), byName);
    // A column not selected orders the rows as well.
    EXPECT_EQ(checkedIds("SELECT ID FROM items", "order by name"), byName);
}

TEST_F(OrderedRows, NumbersByValueNullFirstSeveralColumns) {
    EXPECT_EQ(checkedIds("SELECT ID FROM Items", "ORDER BY Score"), (std::vector<std::int64_t>{4, 5, 8, 2, 3, 1, 6, 9, 7}));
    EXPECT_EQ(checkedIds("SELECT ID FROM Items", "ORDER BY Rank, Name"),
              (std::vector<std::int64_t>{3, 4, 6, 7, 2, 1, 9, 8, 5}));
    EXPECT_EQ(checkedIds("SELECT * FROM Items", "ORDER BY Rank, Score"),
              (std::vector<std::int64_t>{3, 4, 6, 2, 7, 5, 8, 1, 9}));
}

TEST_F(OrderedRows, JoinsOrderByTheColumnsOfEitherTable) {
    database.putTable({"Links",
                       {{"ItemID", ColumnType::Long}, {"Other", ColumnType::Long}, {"Label", ColumnType::Text, 5}},
                       {{std::int64_t{2}, std::int64_t{5}, std::string("b")},
                        {std::int64_t{5}, std::int64_t{2}, std::string("a")},
                        {std::int64_t{3}, std::int64_t{2}, std::string("B")},
                        {std::int64_t{2}, std::int64_t{3}, std::string("a")}}});
    const std::string join =
        "SELECT Items.ID, Items_1.ID FROM (Items INNER JOIN Links ON Items.ID = Links.ItemID) "
        "INNER JOIN Items AS Items_1 ON Links.Other = Items_1.ID";
    // Items_1 coop (2) and COOP (3) compare equal: by label a, a, B, the equal labels in the
    // stored order of Items; then Zebra (5).
    EXPECT_EQ(checkedIds(join, "ORDER BY Items_1.Name, Links.Label"), (std::vector<std::int64_t>{2, 5, 3, 2}));
    EXPECT_EQ(checkedIds(join, "ORDER BY Links.Label, Items_1.Name"), (std::vector<std::int64_t>{2, 5, 3, 2}));
    // The same column of both aliases selected: each term orders by its own alias's column.
    const std::string named =
        "SELECT Items.ID, Items.Name, Items_1.Name, Label FROM (Items INNER JOIN Links ON Items.ID = "
        "Links.ItemID) INNER JOIN Items AS Items_1 ON Links.Other = Items_1.ID";
    EXPECT_EQ(checkedIds(named, "ORDER BY items_1.name, label"), (std::vector<std::int64_t>{2, 5, 3, 2}));
    EXPECT_EQ(checkedIds(named, "ORDER BY Items.Name, Label"), (std::vector<std::int64_t>{2, 2, 3, 5}));
}

TEST_F(OrderedRows, QueriesLeftToSqliteGiveTheSameOrders) {
    EXPECT_EQ(ids("SELECT ID FROM Items ORDER BY Score DESC"), (std::vector<std::int64_t>{7, 1, 6, 9, 2, 3, 8, 5, 4}));
    EXPECT_EQ(ids("SELECT TOP 3 ID FROM Items ORDER BY Name"), (std::vector<std::int64_t>{7, 6, 4}));
    EXPECT_EQ(ids("SELECT ID, Rank AS Name FROM Items ORDER BY Name"), (std::vector<std::int64_t>{3, 4, 6, 2, 7, 1, 5, 8, 9}));
    // Integers and fractions in one column.
    database.putTable({"Mixed",
                       {{"ID", ColumnType::Long}, {"Amount", ColumnType::Long}},
                       {{std::int64_t{1}, std::int64_t{2}}, {std::int64_t{2}, 1.5}, {std::int64_t{3}, std::int64_t{1}}}});
    EXPECT_EQ(ids("SELECT ID FROM Mixed ORDER BY Amount"), (std::vector<std::int64_t>{3, 2, 1}));
}

}  // namespace
}  // namespace kolmar::jet::test
