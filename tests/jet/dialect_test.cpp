// SPDX-License-Identifier: GPL-3.0-or-later
// The Jet SQL of the program's statements run on the working store: result column names,
// nested inner joins, TOP, and statements the engine refuses.

#include <gtest/gtest.h>

#include "jet/store/database.h"
#include "jet/store/dataset.h"
#include "platform/error.h"
#include "support/jet_support.h"
#include "support/test_support.h"

namespace kolmar::jet::test {
namespace {

class Dialect : public ::testing::Test {
protected:
    void SetUp() override {
        database.openWorkingStore();
        database.putTable({"A",
                           {{"ID", ColumnType::Long}, {"Name", ColumnType::Text, 10}},
                           {{std::int64_t{1}, std::string("one")}, {std::int64_t{2}, std::string("two")}}});
        database.putTable({"B",
                           {{"ID", ColumnType::Long}, {"AID", ColumnType::Long}, {"Name", ColumnType::Text, 10}},
                           {{std::int64_t{10}, std::int64_t{2}, std::string("x")},
                            {std::int64_t{11}, std::int64_t{1}, std::string("y")},
                            {std::int64_t{12}, std::int64_t{2}, std::string("z")}}});
    }

    std::vector<std::string> names(const std::string& sql) { return database.select(sql)->columnNames(); }

    Database database;
};

TEST_F(Dialect, ColumnsSelectedFromSeveralTablesCarryTheTableName) {
    EXPECT_EQ(names("SELECT A.Name, B.Name, B.ID, a.ID AS AID FROM A INNER JOIN B ON A.ID = B.AID"),
              (std::vector<std::string>{"A.Name", "B.Name", "ID", "AID"}));
    EXPECT_EQ(names("SELECT A.ID, B.ID FROM A INNER JOIN B ON A.ID = B.AID"),
              (std::vector<std::string>{"A.ID", "B.ID"}));
    EXPECT_EQ(names("SELECT x.Name, y.Name FROM A AS x INNER JOIN A AS y ON x.ID = y.ID"),
              (std::vector<std::string>{"x.Name", "y.Name"}));
    EXPECT_EQ(names("SELECT ID, Name FROM A"), (std::vector<std::string>{"ID", "Name"}));
    EXPECT_EQ(names("SELECT *, ID + 1, ID - 1 AS Joined, ID * 2 FROM A"),
              (std::vector<std::string>{"ID", "Name", "Expr1000", "Joined", "Expr1001"}));
    EXPECT_EQ(names("SELECT A.*, B.Name FROM A INNER JOIN B ON A.ID = B.AID"),
              (std::vector<std::string>{"ID", "Name", "Name"}));
    EXPECT_EQ(names("SELECT * FROM A INNER JOIN B ON A.ID = B.AID"),
              (std::vector<std::string>{"ID", "Name", "ID", "AID", "Name"}));
}

TEST_F(Dialect, NestedInnerJoinsGiveTheRowsInTheTablesOrderUnlessOrdered) {
    const auto joined = database.select("SELECT B.ID FROM (A INNER JOIN B ON A.ID = B.AID);");
    ASSERT_EQ(joined->rows().size(), 3u);
    EXPECT_EQ(joined->rows()[0][0], Value(std::int64_t{11}));  // A's first row first
    EXPECT_EQ(joined->rows()[1][0], Value(std::int64_t{10}));
    EXPECT_EQ(joined->rows()[2][0], Value(std::int64_t{12}));
    const auto ordered = database.select("SELECT B.ID FROM A INNER JOIN B ON A.ID = B.AID WHERE B.ID > 10 ORDER BY B.ID DESC");
    ASSERT_EQ(ordered->rows().size(), 2u);
    EXPECT_EQ(ordered->rows()[0][0], Value(std::int64_t{12}));
    const auto top = database.select("SELECT TOP 1 Name FROM B ORDER BY Name DESC");
    ASSERT_EQ(top->rows().size(), 1u);
    EXPECT_EQ(top->rows()[0][0], Value(std::string("z")));
    const auto outer = database.select("SELECT A.Name, B.ID FROM A LEFT JOIN B ON A.ID = B.AID AND B.ID > 11");
    EXPECT_EQ(outer->rows().size(), 2u);
    const auto grouped = database.select("SELECT AID, count(*) AS N FROM B GROUP BY AID ORDER BY AID");
    ASSERT_EQ(grouped->rows().size(), 2u);
    EXPECT_EQ(grouped->rows()[1][1], Value(std::int64_t{2}));
}

TEST_F(Dialect, LineCommentsEndAtTheirLine) {
    // What the engine adds behind a clause (the stored order, LIMIT) stays out of a comment
    // that ends the clause, and the clauses after a comment inside the statement still count.
    const auto top = database.select("SELECT TOP 1 Name FROM B ORDER BY Name DESC -- the last name\n");
    ASSERT_EQ(top->rows().size(), 1u);
    EXPECT_EQ(top->rows()[0][0], Value(std::string("z")));
    const auto split = database.select("SELECT Name -- the name\nFROM B -- all rows\nWHERE ID > 10 -- but one\n");
    ASSERT_EQ(split->rows().size(), 2u);
    EXPECT_EQ(split->rows()[0][0], Value(std::string("y")));
    const auto joined = database.select("SELECT B.ID FROM A INNER JOIN B ON A.ID = B.AID -- A's order\n");
    ASSERT_EQ(joined->rows().size(), 3u);
    EXPECT_EQ(joined->rows()[0][0], Value(std::int64_t{11}));
}

TEST_F(Dialect, ErrorsNameTheStatementAndWhatIsWrong) {
    try {
        database.select("select * from Waypoints");
        ADD_FAILURE();
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot run statement \"select * from Waypoints\": no such table: Waypoints.");
    }
    EXPECT_EQ(kolmar::test::errorOf([&] { database.select("select Longtitude from A"); }),
              "Cannot run statement \"select Longtitude from A\": no such column: Longtitude.");
    EXPECT_EQ(kolmar::test::errorOf([&] { database.execute("drop table A; drop table B"); }),
              "Characters found after end of SQL statement: drop table A; drop table B");
    EXPECT_EQ(kolmar::test::errorOf([&] { database.select("drop table A"); }),
              "The statement \"drop table A\" is a command; it gives no rows.") << "a command opened as a query";
    EXPECT_EQ(database.select("select * from A")->rows().size(), 2u);
}

TEST_F(Dialect, TablesPutIntoTheStoreReplaceEarlierOnes) {
    database.putTable({"a", {{"Other", ColumnType::Double}}, {{1.5}}});
    const auto replaced = database.select("select * from A");
    EXPECT_EQ(replaced->columnNames(), std::vector<std::string>{"Other"});
    EXPECT_EQ(replaced->rows().at(0).at(0), Value(1.5));
    const TableData bad{"Bad", {{"X", ColumnType::Long}}, {{std::int64_t{1}, std::int64_t{2}}}};
    EXPECT_EQ(kolmar::test::errorOf([&] { database.putTable(bad); }),
              "Row 1 of table Bad has 2 values for 1 columns.");
}

}  // namespace
}  // namespace kolmar::jet::test
