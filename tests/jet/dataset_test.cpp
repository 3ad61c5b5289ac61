// SPDX-License-Identifier: GPL-3.0-or-later
// Row sets on the working store: moving, reading with conversions, calculated fields and the
// errors of a wrong field name.

#include <gtest/gtest.h>

#include <cstring>

#include "jet/store/database.h"
#include "jet/store/dataset.h"
#include "platform/error.h"
#include "support/jet_support.h"
#include "support/test_support.h"

namespace kolmar::jet::test {
namespace {

class Datasets : public ::testing::Test {
protected:
    void SetUp() override {
        database.openWorkingStore();
        database.putTable({"Navaids",
                           {{"ID", ColumnType::Long},
                            {"Ident", ColumnType::Text, 4},
                            {"Freq", ColumnType::Long},
                            {"Latitude", ColumnType::Double},
                            {"HasDme", ColumnType::Boolean}},
                           {{std::int64_t{1}, std::string("ABU"), std::int64_t{53477376}, 50.993775, std::int64_t{1}},
                            {std::int64_t{2}, std::string("B"), Value(), 48.5, std::int64_t{0}},
                            {std::int64_t{3}, Value(), std::int64_t{-7}, Value(), Value()}}});
        nav.tableName = "Navaids";
    }

    Database database;
    Table nav{&database};
};

TEST_F(Datasets, CalculatedFieldIsComputedEachTimeARowBecomesCurrent) {
    nav.addCalculatedField("freqi");
    std::vector<std::string> calculatedFor;
    nav.setOnCalcFields([&](Dataset& dataset) {
        calculatedFor.push_back(dataset.asText("Ident"));
        dataset.setCalculated(dataset.fieldIndex("freqi"), dataset.asInteger("Freq") + 1);
    });
    nav.open();
    EXPECT_EQ(calculatedFor, std::vector<std::string>{"ABU"});
    EXPECT_EQ(nav.asInteger("freqi"), 53477377);
    EXPECT_EQ(nav.fieldNames(), (std::vector<std::string>{"ID", "Ident", "Freq", "Latitude", "HasDme", "freqi"}));
    nav.next();
    EXPECT_EQ(nav.asInteger("FREQI"), 1);  // names ignore letter case
    nav.next();
    EXPECT_EQ(nav.asInteger("freqi"), -6);
    nav.next();  // at the end: no row becomes current
    EXPECT_TRUE(nav.eof());
    nav.first();
    EXPECT_EQ(calculatedFor, (std::vector<std::string>{"ABU", "B", "", "ABU"}));
}

TEST_F(Datasets, AFailingHandlerFailsTheOpeningOnTheFirstRow) {
    nav.addCalculatedField("freqi");
    nav.setOnCalcFields([](Dataset&) { throw Error("'0113A000' is not a valid floating point value"); });
    EXPECT_EQ(kolmar::test::errorOf([&] { nav.open(); }), "'0113A000' is not a valid floating point value");
    EXPECT_FALSE(nav.active());

    Table empty(&database);
    database.putTable({"Empty", {{"Freq", ColumnType::Long}}, {}});
    empty.tableName = "Empty";
    empty.addCalculatedField("freqi");
    bool called = false;
    empty.setOnCalcFields([&](Dataset&) { called = true; });
    empty.open();
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.recordCount(), 0);
    empty.first();
    EXPECT_FALSE(called);
}

TEST_F(Datasets, NullsReadAsEmptyZeroAndFalseAndValuesConvert) {
    nav.open();
    EXPECT_EQ(nav.asText("Latitude"), "50.993775");
    EXPECT_EQ(nav.asInteger("Latitude"), 51);
    EXPECT_EQ(nav.asDouble("Freq"), 53477376.0);
    EXPECT_EQ(nav.asText("Freq"), "53477376");
    EXPECT_TRUE(nav.asBoolean("HasDme"));
    const double latitude = nav.asDouble("Latitude");
    const double expected = 50.993775;
    EXPECT_EQ(std::memcmp(&latitude, &expected, sizeof latitude), 0);
    nav.next();
    EXPECT_TRUE(nav.isNull(nav.fieldIndex("Freq")));
    EXPECT_EQ(nav.asInteger("Freq"), 0);
    EXPECT_EQ(nav.asText("Freq"), "");
    EXPECT_EQ(nav.asInteger("Latitude"), 48);  // halves go to the even integer
    EXPECT_FALSE(nav.asBoolean("HasDme"));
    nav.next();
    EXPECT_EQ(nav.asText("Ident"), "");
    EXPECT_EQ(nav.asDouble("Latitude"), 0.0);
    EXPECT_FALSE(nav.asBoolean("HasDme"));
    EXPECT_EQ(nav.asInteger("Freq"), -7);
    EXPECT_EQ(kolmar::test::errorOf([&] { nav.asInteger(nav.fieldIndex("ID") + 100); }),
              "Field index 100 out of range in table Navaids.");
}

TEST_F(Datasets, UnknownFieldNamesTheFieldAndTheRowSet) {
    nav.open();
    try {
        nav.fieldIndex("Longtitude");
        ADD_FAILURE();
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Field 'Longtitude' not found in table Navaids.");
    }
    Query wpq(&database);
    wpq.sql = {"select * from Navaids", "", "order by Ident"};
    wpq.open();
    try {
        wpq.asDouble("Longtitude");
        ADD_FAILURE();
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Field 'Longtitude' not found in query \"select * from Navaids order by Ident\".");
    }
}

TEST_F(Datasets, ClosedRowSetsRefuseToMoveAndReopenFresh) {
    EXPECT_TRUE(nav.eof());
    EXPECT_EQ(kolmar::test::errorOf([&] { nav.next(); }),
              "Cannot perform this operation on a closed dataset (table Navaids).");
    EXPECT_EQ(kolmar::test::errorOf([&] { nav.asText("Ident"); }), "Field 'Ident' not found in table Navaids.");
    nav.open();
    nav.next();
    nav.close();
    EXPECT_EQ(kolmar::test::errorOf([&] { nav.recordCount(); }),
              "Cannot perform this operation on a closed dataset (table Navaids).");
    nav.open();
    EXPECT_EQ(nav.asText("Ident"), "ABU");
    Query noConnection;
    noConnection.sql = {"select * from Navaids"};
    EXPECT_EQ(kolmar::test::errorOf([&] { noConnection.open(); }),
              "The query \"select * from Navaids\" has no database connection.");
    Command command;
    command.commandText = "drop table keys";
    EXPECT_EQ(kolmar::test::errorOf([&] { command.execute(); }),
              "The command \"drop table keys\" has no database connection.");
}

TEST_F(Datasets, QueryTextIsItsLinesEachEndedByCrLf) {
    Query query(&database);
    query.sql = {"select * from config ", "where key = 'CycleName'"};
    EXPECT_EQ(query.commandText(), "select * from config \r\nwhere key = 'CycleName'\r\n");
}

}  // namespace
}  // namespace kolmar::jet::test
