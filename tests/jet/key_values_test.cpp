// SPDX-License-Identifier: GPL-3.0-or-later
// The presence test and append of a key column, as the airway pass uses them on table `keys`:
// what a later statement sees of the appended values, and columns whose table has more to it
// than one key column. The tables are made in the working store.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jet/store/database.h"
#include "jet/store/dataset.h"
#include "platform/code_page.h"
#include "platform/error.h"
#include "support/jet_support.h"
#include "support/test_support.h"

namespace kolmar::jet::test {
namespace {

std::vector<std::string> column(const std::shared_ptr<ResultData>& result) {
    std::vector<std::string> values;
    for (const auto& row : result->rows()) values.push_back(std::get<std::string>(row.at(0)));
    return values;
}

class KeyValues : public ::testing::Test {
protected:
    void SetUp() override {
        database.openWorkingStore();
        database.execute(programStatements().crm.commandText);  // the program's table `keys`
    }
    Database database;
};

TEST_F(KeyValues, AppendedValuesReachEveryLaterStatementInTheirOrder) {
    for (const char* value : {"PRG  BAL", "ABC", "xyz"}) database.appendValue("keys", "klic", value);
    // A statement that names the table in another letter case sees them, in stored order.
    EXPECT_EQ(column(database.select("select klic from KEYS")),
              (std::vector<std::string>{"PRG  BAL  ", "ABC       ", "xyz       "}));
    database.appendValue("keys", "klic", "DEF");
    EXPECT_EQ(column(database.selectTable("Keys", "klic")),
              (std::vector<std::string>{"ABC       ", "DEF       ", "PRG  BAL  ", "xyz       "}));
    database.appendValue("keys", "klic", "GHI");
    database.execute("delete from keys where klic = 'abc       '");
    EXPECT_EQ(column(database.select("SELECT klic FROM keys ORDER BY klic")),
              (std::vector<std::string>{"DEF       ", "GHI       ", "PRG  BAL  ", "xyz       "}));
    // The values held agree with the table after a command changed it.
    EXPECT_FALSE(database.containsValue("keys", "klic", "ABC"));
    EXPECT_TRUE(database.containsValue("keys", "klic", "ghi"));
    database.appendValue("keys", "klic", "abc");
    EXPECT_EQ(kolmar::test::errorOf([&] { database.appendValue("KEYS", "KLIC", "ABC"); }),
              "Cannot append 'ABC' to table KEYS: the value of column KLIC is already present.");
}

TEST_F(KeyValues, ValuesBeyondAsciiMeetTheirOtherLetterCase) {
    database.appendValue("keys", "klic", "ABC");
    EXPECT_FALSE(database.containsValue("keys", "klic", "\xC4" "BC"));  // ÄBC in Windows-1252
    database.appendValue("keys", "klic", "\xC4" "BC");
    EXPECT_TRUE(database.containsValue("keys", "klic", "\xE4" "bc"));  // äbc
    EXPECT_TRUE(database.containsValue("keys", "klic", "abc"));
    EXPECT_FALSE(database.containsValue("keys", "klic", "\xC5" "BC"));
    EXPECT_EQ(kolmar::test::errorOf([&] { database.appendValue("keys", "klic", "\xE4" "BC"); }),
              "Cannot append '\xE4" "BC' to table keys: the value of column klic is already present.");
    EXPECT_EQ(kolmar::test::errorOf([&] { database.appendValue("keys", "klic", "aBc"); }),
              "Cannot append 'aBc' to table keys: the value of column klic is already present.");
    EXPECT_EQ(database.select("SELECT klic FROM keys")->rows().size(), 2u);
}

TEST_F(KeyValues, ValuesAreOneWhenTheKeyOfTheWrittenFileHoldsThemEqual) {
    // The primary key in the file compares in Jet's General sort order: a ligature weighs as its
    // letters, a superscript digit as its digit; a hyphen or a control character counts.
    platform::overrideAnsiCodePage(1252);
    struct Pair {
        const char* stored;
        const char* looked;
        bool present;
    };
    for (const Pair& test : {Pair{"\xC6" "BC", "AEBC", true}, Pair{"STRA\xDF", "strass", true},
                             Pair{"A\xB2", "A2", true}, Pair{"\x8E" "ATEC", "\x9E" "atec", true},
                             Pair{"\x8E" "ATEC", "ZATEC", false}, Pair{"A-B", "AB", false},
                             Pair{"A\x01" "B", "AB", false}, Pair{"N/S", "NS", false}}) {
        database.appendValue("keys", "klic", test.stored);
        EXPECT_EQ(database.containsValue("keys", "klic", test.looked), test.present) << test.looked;
        EXPECT_EQ(database.appendNewValue("keys", "klic", test.looked), !test.present) << test.looked;
        database.execute("delete from keys");
    }
    platform::overrideAnsiCodePage(0);
}

TEST_F(KeyValues, ATableWithMoreThanItsKeyRefusesAnAppendAtOnce) {
    struct Case {
        const char* create;
        const char* table;
        const char* refused;  // a value the table does not take
        const char* message;  // the rule it breaks, as SQLite names it
    };
    for (const Case& test : {
             Case{"CREATE TABLE checked (klic char(10) PRIMARY KEY CHECK (klic <> 'BAD       '))", "checked", "BAD",
                  "CHECK constraint failed: klic <> 'BAD       '"},
             Case{"CREATE TABLE wide (klic char(10) PRIMARY KEY, other int NOT NULL)", "wide", "ANY",
                  "NOT NULL constraint failed: wide.other"},
         }) {
        database.execute(test.create);
        EXPECT_EQ(kolmar::test::errorOf([&] { database.appendValue(test.table, "klic", test.refused); }),
                  "Cannot append '" + std::string(test.refused) + "' to table " + test.table + ": " + test.message +
                      ".")
            << test.create;
        EXPECT_FALSE(database.containsValue(test.table, "klic", test.refused)) << test.create;
    }
}

}  // namespace
}  // namespace kolmar::jet::test
