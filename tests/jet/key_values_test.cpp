// The presence test and append of a key column, as the airway pass uses them on table `keys`:
// what a later statement sees of the appended values, and columns whose table has more to it
// than one key column. The tables are made in the working store.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jet/database.h"
#include "jet/dataset.h"
#include "platform/error.h"
#include "support/jet_support.h"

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
    EXPECT_THROW(database.appendValue("KEYS", "KLIC", "ABC"), Error);
}

TEST_F(KeyValues, ValuesBeyondAsciiMeetTheirOtherLetterCase) {
    database.appendValue("keys", "klic", "ABC");
    EXPECT_FALSE(database.containsValue("keys", "klic", "\xC4" "BC"));  // ÄBC in Windows-1252
    database.appendValue("keys", "klic", "\xC4" "BC");
    EXPECT_TRUE(database.containsValue("keys", "klic", "\xE4" "bc"));  // äbc
    EXPECT_TRUE(database.containsValue("keys", "klic", "abc"));
    EXPECT_FALSE(database.containsValue("keys", "klic", "\xC5" "BC"));
    EXPECT_THROW(database.appendValue("keys", "klic", "\xE4" "BC"), Error);
    EXPECT_THROW(database.appendValue("keys", "klic", "aBc"), Error);
    EXPECT_EQ(database.select("SELECT klic FROM keys")->rows().size(), 2u);
}

TEST_F(KeyValues, ATableWithMoreThanItsKeyRefusesAnAppendAtOnce) {
    struct Case {
        const char* create;
        const char* table;
        const char* refused;  // a value the table does not take
    };
    for (const Case& test : {
             Case{"CREATE TABLE checked (klic char(10) PRIMARY KEY CHECK (klic <> 'BAD       '))", "checked", "BAD"},
             Case{"CREATE TABLE wide (klic char(10) PRIMARY KEY, other int NOT NULL)", "wide", "ANY"},
         }) {
        database.execute(test.create);
        EXPECT_THROW(database.appendValue(test.table, "klic", test.refused), Error) << test.create;
        EXPECT_FALSE(database.containsValue(test.table, "klic", test.refused)) << test.create;
    }
}

}  // namespace
}  // namespace kolmar::jet::test
