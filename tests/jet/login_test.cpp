// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the connection: the login prompt and the check an unsecured Jet database makes.
// The file is the region fixture's nd.mdb (made by an independent Jet library).

#include <gtest/gtest.h>

#include "jet/store/database.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/jet_support.h"
#include "support/test_support.h"

namespace kolmar::jet::test {
namespace {

struct LoginCase {
    const char* name;
    const char* user;
    const char* password;
    bool opens;
};

void PrintTo(const LoginCase& test, std::ostream* os) { *os << test.name; }

class Logins : public ::testing::TestWithParam<LoginCase> {};

TEST_P(Logins, OnlyAdminOrNoNameWithoutPasswordOpens) {
    const LoginCase& test = GetParam();
    Database database("ND");
    database.setConnectionString(connectionTextFor(regionDatabase()));
    std::vector<std::string> asked;
    database.setLoginPrompt([&](const std::string& name) {
        asked.push_back(name);
        return std::optional<Login>(Login{test.user, test.password});
    });
    if (test.opens) {
        EXPECT_NO_THROW(database.open());
        EXPECT_TRUE(database.connected());
    } else {
        try {
            database.open();
            ADD_FAILURE() << "the login was accepted";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "Not a valid account name or password.");
        }
        EXPECT_FALSE(database.connected());
    }
    EXPECT_EQ(asked, std::vector<std::string>{"ND"});
}

INSTANTIATE_TEST_SUITE_P(Cases, Logins,
                         ::testing::Values(LoginCase{"NoName", "", "", true},
                                           LoginCase{"AdminInSmallLetters", "admin", "", true},
                                           LoginCase{"AdminInCapitals", "ADMIN", "", true},
                                           LoginCase{"Admin", "Admin", "", true},
                                           LoginCase{"AdminWithAPassword", "admin", "x", false},
                                           LoginCase{"NoNameWithAPassword", "", "x", false},
                                           LoginCase{"AnotherName", "bob", "", false},
                                           LoginCase{"AdminWithATrailingBlank", "Admin ", "", false}),
                         kolmar::test::ByCaseName());

TEST(Login, CancelFailsTheOpeningAndAFurtherOpeningAsksAgain) {
    Database database("ND");
    database.setConnectionString(connectionTextFor(regionDatabase()));
    int asked = 0;
    bool cancel = true;
    database.setLoginPrompt([&](const std::string&) {
        ++asked;
        return cancel ? std::optional<Login>() : std::optional<Login>(Login{});
    });
    try {
        database.open();
        ADD_FAILURE() << "opened after Cancel";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Login to database ND was cancelled.");
    }
    EXPECT_FALSE(database.connected());
    cancel = false;
    database.open();
    EXPECT_TRUE(database.connected());
    EXPECT_EQ(asked, 2);
}

TEST(Login, AnOpenConnectionCannotBeOpenedAgainAndStaysUsable) {
    Database database("ND");
    openFile(database, regionDatabase());
    int asked = 0;
    database.setLoginPrompt([&](const std::string&) {
        ++asked;
        return std::optional<Login>(Login{});
    });
    try {
        database.open();
        ADD_FAILURE() << "opened twice";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Operation is not allowed when the object is open.");
    }
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(kolmar::test::errorOf([&] { database.openWorkingStore(); }),
              "Operation is not allowed when the object is open.");
    EXPECT_TRUE(database.connected());
    EXPECT_EQ(database.selectTable("config", "")->rows().size(), 1u);
}

TEST(Login, DataSourceComesFromTheConnectionText) {
    Database database;
    database.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/nd.mdb;Persist Security Info=False");
    EXPECT_EQ(database.dataSource(), "/x/nd.mdb");
    database.setConnectionString("provider=x; data source = \"/a b;c/nd.mdb\" ;Mode=Share Deny None");
    EXPECT_EQ(database.dataSource(), "/a b;c/nd.mdb");
    database.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0");
    EXPECT_EQ(database.dataSource(), "");
    database.setLoginPrompt([](const std::string&) { return std::optional<Login>(Login{}); });
    EXPECT_EQ(kolmar::test::errorOf([&] { database.open(); }),
              "The connection text of database ND names no data source.");
}

}  // namespace
}  // namespace kolmar::jet::test
