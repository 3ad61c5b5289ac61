// SPDX-License-Identifier: GPL-3.0-or-later
// Table `keys`: dropped and created by the run's commands, opened ordered by `klic`, tested
// for and appended to by the airway pass. The file is a copy of the region fixture's nd.mdb
// (made by an independent Jet library).

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "jet/store/database.h"
#include "jet/store/dataset.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/jet_support.h"
#include "support/test_support.h"

namespace kolmar::jet::test {
namespace {

using kolmar::test::AsNobody;
using kolmar::test::TempDir;
namespace fs = std::filesystem;

// The program's commands that drop and create table `keys`.
const std::string& dropKeys() { return programStatements().crd.commandText; }
const std::string& createKeys() { return programStatements().crm.commandText; }

std::vector<std::string> klicValues(Database& database) {
    std::vector<std::string> values;
    const auto keys = database.selectTable("keys", "klic");
    for (const auto& row : keys->rows()) values.push_back(std::get<std::string>(row.at(0)));
    return values;
}

class Keys : public ::testing::Test {
protected:
    void SetUp() override {
        file = (dir / "nd.mdb").string();
        fs::copy_file(regionDatabase(), file);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        openFile(database, file);
        crd.commandText = dropKeys();
        crm.commandText = createKeys();
        keys.tableName = "keys";
        keys.indexFieldNames = "klic";
    }

    TempDir dir;
    std::string file;
    Database database;
    Command crd{&database}, crm{&database};
    Table keys{&database};
};

TEST_F(Keys, DropFailsWhileThereIsNoTableThenCreateMakesAnEmptyOne) {
    EXPECT_EQ(kolmar::test::errorOf([&] { crd.execute(); }),
              "Cannot run statement \"drop table keys\": no such table: keys.");
    crm.execute();
    keys.open();
    EXPECT_EQ(keys.recordCount(), 0);
    EXPECT_TRUE(keys.eof());
    EXPECT_EQ(keys.fieldNames(), std::vector<std::string>{"klic"});
    EXPECT_EQ(kolmar::test::errorOf([&] { crm.execute(); }),
              "Cannot run statement \"CREATE TABLE keys ( klic char(10) PRIMARY KEY )\": table keys already exists.")
        << "the table exists already";
    crd.execute();
    EXPECT_EQ(kolmar::test::errorOf([&] { database.selectTable("keys", "klic"); }),
              "Cannot open table keys: database ND has no such table.");
    crm.execute();
    EXPECT_TRUE(klicValues(database).empty());
}

TEST_F(Keys, AppendedKeysArePaddedToTenAndFoundWhateverTheirCase) {
    crm.execute();
    keys.open();
    EXPECT_FALSE(keys.containsValue("klic", "PRG  BAL  "));
    keys.appendValue("klic", "PRG  BAL");
    EXPECT_EQ(keys.recordCount(), 1);
    EXPECT_EQ(keys.asText("klic"), "PRG  BAL  ");
    keys.appendValue("klic", "ABC");
    keys.appendValue("klic", "AKINIABABI");
    EXPECT_EQ(keys.recordCount(), 3);

    struct Lookup {
        const char* value;
        bool present;
    };
    for (const Lookup& test : {Lookup{"PRG  BAL  ", true}, Lookup{"PRG  BAL", true}, Lookup{"prg  bal  ", true},
                               Lookup{"abc", true}, Lookup{"ABC       ", true}, Lookup{"Abc  ", true},
                               Lookup{"akiniababi", true}, Lookup{"PRG BAL", false}, Lookup{"AB", false},
                               Lookup{"ABABIAKINI", false}, Lookup{"AKINIABABIX", false}})
        EXPECT_EQ(keys.containsValue("klic", test.value), test.present) << "'" << test.value << "'";

    // A value the presence test found is refused by the key.
    try {
        keys.appendValue("klic", "abc");
        ADD_FAILURE() << "appended a second abc";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("keys"), std::string::npos) << error.what();
    }
    EXPECT_EQ(kolmar::test::errorOf([&] { keys.appendValue("klic", "ELEVENCHARS"); }),
              "Cannot append 'ELEVENCHARS' to table keys: column klic holds at most 10 characters.");
    EXPECT_EQ(keys.recordCount(), 3);
    EXPECT_EQ(klicValues(database), (std::vector<std::string>{"ABC       ", "AKINIABABI", "PRG  BAL  "}));
}

TEST_F(Keys, AValueAppendedUnlessPresentIsAppendedOnceWhateverItsCase) {
    crm.execute();
    keys.open();
    EXPECT_TRUE(keys.appendNewValue("klic", "PRG  BAL"));
    EXPECT_EQ(keys.asText("klic"), "PRG  BAL  ") << "the appended row is the current one, as stored";
    EXPECT_FALSE(keys.appendNewValue("klic", "prg  bal  "));
    EXPECT_FALSE(keys.appendNewValue("klic", "PRG  BAL"));
    EXPECT_TRUE(keys.appendNewValue("klic", "PRG BAL"));
    EXPECT_EQ(keys.recordCount(), 2);
    EXPECT_EQ(kolmar::test::errorOf([&] { keys.appendNewValue("klic", "ELEVENCHARS"); }),
              "Cannot append 'ELEVENCHARS' to table keys: column klic holds at most 10 characters.");
    EXPECT_EQ(klicValues(database), (std::vector<std::string>{"PRG  BAL  ", "PRG BAL   "}));
}

TEST_F(Keys, OpenedTableIsOrderedByKlicWithoutRegardToCase) {
    crm.execute();
    for (const char* value : {"b", "A", "c", "a2", "B1"}) database.appendValue("keys", "klic", value);
    keys.open();
    std::vector<std::string> order;
    for (keys.first(); !keys.eof(); keys.next()) order.push_back(keys.asText("klic"));
    EXPECT_EQ(order, (std::vector<std::string>{"A         ", "a2        ", "b         ", "B1        ", "c         "}));
    const auto sorted = database.select("SELECT klic FROM keys ORDER BY klic");
    EXPECT_EQ(sorted->rows().size(), 5u);
}

TEST(KeysInTheWorkingStore, WorkWithoutAFile) {
    Database database;
    database.openWorkingStore();
    EXPECT_EQ(kolmar::test::errorOf([&] { database.execute(dropKeys()); }),
              "Cannot run statement \"drop table keys\": no such table: keys.");
    database.execute(createKeys());
    EXPECT_FALSE(database.containsValue("keys", "klic", "X"));
    database.appendValue("keys", "klic", "X");
    EXPECT_TRUE(database.containsValue("keys", "klic", "x"));
    EXPECT_EQ(database.storedValue("keys", "klic", "X"), "X         ");
    EXPECT_FALSE(database.appendNewValue("keys", "klic", "x"));
    EXPECT_TRUE(database.appendNewValue("keys", "klic", "Y"));
    EXPECT_TRUE(database.containsValue("keys", "klic", "y"));
    database.execute(dropKeys());
    database.execute(createKeys());
    EXPECT_FALSE(database.containsValue("keys", "klic", "X"));
}

// A database the process cannot change: a read-only file, or a folder it cannot write in
// (where Jet keeps its lock file). The code runs as "nobody", for whom permissions count.
struct Permissions {
    const char* name;
    fs::perms file;
    fs::perms folder;
    const char* failure;  // nullptr: the table is created
    bool ownFile = true;  // the file belongs to the user who runs the code
    bool ownGroup = true;  // and to a group of theirs
};

// A group the user who runs the code is not a member of.
constexpr gid_t kOtherGroup = 4242;

void PrintTo(const Permissions& test, std::ostream* os) { *os << test.name; }

class ReadOnlyDatabase : public ::testing::TestWithParam<Permissions> {};

TEST_P(ReadOnlyDatabase, CreationAndDropOfKeysFailNamingTheFile) {
    const Permissions& test = GetParam();
    TempDir dir;
    const fs::path folder = dir / "nd";
    fs::create_directory(folder);
    const std::string file = (folder / "nd.mdb").string();
    fs::copy_file(regionDatabase(), file);
    fs::permissions(file, test.file);
    fs::permissions(folder, test.folder);
    if (test.ownFile) kolmar::test::giveToNobody(file);
    else if (!kolmar::test::runningAsRoot())
        GTEST_SKIP() << "only the administrator may run the code as another user than the file's owner";
    if (!test.ownGroup && ::chown(file.c_str(), kolmar::test::runningAsRoot() ? 65534 : ::geteuid(), kOtherGroup) != 0)
        GTEST_SKIP() << "only the administrator may give a file a group of which the user is not a member";
    {
        AsNobody nobody;
        Database database;
        openFile(database, file);
        if (test.failure) {
            for (const std::string& command : {createKeys(), dropKeys()}) {
                try {
                    database.execute(command);
                    ADD_FAILURE() << command << " succeeded";
                } catch (const Error& error) {
                    EXPECT_EQ(std::string(error.what()), "Cannot change the database '" + file + "': " + test.failure);
                }
            }
            EXPECT_EQ(database.selectTable("Waypoints", "")->rows().size(), 1217u) << "reading still works";
        } else {
            database.execute(createKeys());
            database.appendValue("keys", "klic", "A");
            EXPECT_TRUE(database.containsValue("keys", "klic", "a"));
        }
    }
    fs::permissions(folder, fs::perms::all);
}

constexpr fs::perms kReadable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kWritable = kReadable | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
constexpr fs::perms kOpenFolder = fs::perms::all;
// Read-only for its owner too, so that the case holds for a user who runs the tests.
constexpr fs::perms kClosedFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyDatabase,
                         ::testing::Values(Permissions{"ReadOnlyFile", kReadable, kOpenFolder, "the file is read-only."},
                                           Permissions{"ReadOnlyFolder", kWritable, kClosedFolder,
                                                       "its folder is read-only."},
                                           Permissions{"Writable", kWritable, kOpenFolder, nullptr},
                                           Permissions{"AnotherUsersFile", kWritable, kOpenFolder,
                                                       "it belongs to another user, and a changed file could not "
                                                       "keep its owner.",
                                                       false},
                                           Permissions{"AnotherGroupsFile", kWritable, kOpenFolder,
                                                       "it belongs to group 4242, of which this user is not a member, "
                                                       "and a changed file could not keep its group; run as a member "
                                                       "of that group, or keep the file unchanged with "
                                                       "kolmar-cli --keep-database.",
                                                       true, false}),
                         kolmar::test::ByCaseName());

TEST(UnreadableDatabase, OpeningFailsNamingTheFile) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    fs::copy_file(regionDatabase(), file);
    // Root runs the code as "nobody", for whom the file is the administrator's; a user who
    // runs the tests cannot read it with no permissions at all, though it is theirs.
    fs::permissions(file, kolmar::test::runningAsRoot() ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
    AsNobody nobody;
    Database database;
    try {
        openFile(database, file);
        ADD_FAILURE() << "opened an unreadable file";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open database file '" + file + "': Permission denied.");
    }
}

}  // namespace
}  // namespace kolmar::jet::test
