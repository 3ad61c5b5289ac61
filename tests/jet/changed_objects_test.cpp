// SPDX-License-Identifier: GPL-3.0-or-later
// The objects a change of the database file touches (the catalog, the permissions, the table)
// as the engine's reader and libmdb read them: a change of table keys alone in copies of the
// region fixture reads back as such, and a change that touched another object or left other
// rows in the table is told apart, naming what differs.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "jet/change/changed_objects.h"
#include "jet/store/database.h"
#include "support/case_names.h"
#include "support/jet_support.h"
#include "support/test_support.h"

namespace kolmar::jet::test {
namespace {

namespace fs = std::filesystem;
using change::ChangedObjects;
using kolmar::test::TempDir;

// A copy of the file `from` at `file` (or `file` itself), table keys dropped, with the tables
// the commands create written into it, `keys` appended to keys.
void changedCopy(const std::string& from, const std::string& file, const std::vector<std::string>& commands,
                 const std::vector<std::string>& keys) {
    if (from != file) fs::copy_file(from, file);
    Database database;
    openFile(database, file);
    try {
        database.execute("drop table keys");
    } catch (const Error&) {
    }
    for (const std::string& command : commands) database.execute(command);
    for (const std::string& key : keys) database.appendValue("keys", "klic", key);
    database.writeCreatedTables();
}

const std::string kCreateKeys = "CREATE TABLE keys (klic char(10) PRIMARY KEY)";

struct Reader {
    const char* name;
    const char* calls;  // as the check names it
    std::function<ChangedObjects(const std::string& file, bool withValues)> read;
};

void PrintTo(const Reader& reader, std::ostream* os) { *os << reader.name; }

class ChangedObjectsRead : public ::testing::TestWithParam<Reader> {
protected:
    TempDir dir;
    const std::string region = (dir / "region.mdb").string();
    const std::string added = (dir / "added.mdb").string();
    void SetUp() override {
        fs::copy_file(regionDatabase(), region);
        changedCopy(region, added, {kCreateKeys}, {"PRG  BAL", "AB1  CD2"});
    }
    std::string wrong(const std::string& before, const std::string& after, const std::vector<std::string>& expected) {
        return change::wrongInChange(GetParam().read(before, false), GetParam().read(after, true), "keys", expected,
                                     GetParam().calls);
    }
};

TEST_P(ChangedObjectsRead, TableKeysAddedAndReplacedAloneReadBackAsSuch) {
    const ChangedObjects objects = GetParam().read(added, true);
    EXPECT_FALSE(objects.permissions.empty());
    ASSERT_TRUE(objects.table.has_value());
    EXPECT_EQ(objects.tableName, "keys");
    EXPECT_EQ(wrong(region, added, {"AB1  CD2  ", "PRG  BAL  "}), "");

    const std::string replaced = (dir / "replaced.mdb").string();
    fs::copy_file(added, replaced);
    changedCopy(replaced, replaced, {kCreateKeys}, {"OKL  VLM"});
    EXPECT_EQ(wrong(added, replaced, {"OKL  VLM  "}), "");
}

TEST_P(ChangedObjectsRead, AnotherObjectAddedOrOtherRowsAreFound) {
    const std::string more = (dir / "more.mdb").string();
    changedCopy(region, more, {kCreateKeys, "CREATE TABLE extra (n int)"}, {"PRG  BAL"});
    EXPECT_EQ(wrong(region, more, {"PRG  BAL  "}), "the new file's catalog MSysObjects, as " + std::string(GetParam().calls) +
                                                       " reads it, differs from the old file's in objects other than "
                                                       "table keys");
    EXPECT_EQ(wrong(region, added, {"PRG  BAL  "}), std::string(GetParam().calls) + " reads other rows from the new file's table keys");
    EXPECT_EQ(wrong(added, region, {}), std::string(GetParam().calls) + " finds no table keys in the new file");
}

ChangedObjects byEngine(const std::string& file, bool withValues) {
    file::JetFile read(file, file);
    return change::objectsByEngine(read, "keys", withValues);
}

INSTANTIATE_TEST_SUITE_P(Readers, ChangedObjectsRead,
                         ::testing::Values(Reader{"Engine", "the engine's reader", byEngine},
                                           Reader{"Libmdb", "libmdb",
                                                  [](const std::string& file, bool withValues) {
                                                      return change::objectsByLibmdb(file, "keys", withValues);
                                                  }}),
                         kolmar::test::ByCaseName());

// The new file's objects as a reader read them, with one fault of a change put in: each is
// told, naming what is wrong. `replaced`: keys replaced in a file that held it, else added to
// the region fixture.
struct Fault {
    const char* name;
    bool replaced;
    std::function<void(ChangedObjects& after, std::int64_t table)> put;
    const char* expected;
};

void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.name; }

class ChangeFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(ChangeFaults, AreFoundNamingWhatIsWrong) {
    TempDir dir;
    const std::string region = (dir / "region.mdb").string();
    const std::string added = (dir / "added.mdb").string();
    const std::string replaced = (dir / "replaced.mdb").string();
    fs::copy_file(regionDatabase(), region);
    changedCopy(region, added, {kCreateKeys}, {"PRG  BAL"});
    const std::string& before = GetParam().replaced ? added : region;
    const std::string& after = GetParam().replaced ? replaced : added;
    if (GetParam().replaced) changedCopy(added, replaced, {kCreateKeys}, {"PRG  BAL"});
    ChangedObjects read = byEngine(after, true);
    ASSERT_TRUE(read.table.has_value());
    EXPECT_EQ(change::wrongInChange(byEngine(before, false), read, "keys", {"PRG  BAL  "}, "the engine's reader"), "");
    GetParam().put(read, *read.table);
    EXPECT_EQ(change::wrongInChange(byEngine(before, false), read, "keys", {"PRG  BAL  "}, "the engine's reader"),
              GetParam().expected);
}

// The first row of `rows` of another object than `table`.
change::ObjectRow& rowOfAnother(std::vector<change::ObjectRow>& rows, std::int64_t table) {
    for (change::ObjectRow& row : rows)
        if (row.object != table) return row;
    throw std::runtime_error("no row of another object");
}

void dropRowsOf(std::vector<change::ObjectRow>& rows, std::int64_t table, std::size_t keep) {
    std::size_t kept = 0;
    std::erase_if(rows, [&](const change::ObjectRow& row) { return row.object == table && kept++ >= keep; });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeFaults,
    ::testing::Values(
        Fault{"APermissionOfAnotherObjectChanged", false,
              [](ChangedObjects& after, std::int64_t table) { rowOfAnother(after.permissions, table).values += "x"; },
              "the new file's permissions MSysACEs, as the engine's reader reads them, differ from the old file's in "
              "objects other than table keys"},
        Fault{"ACatalogRowOfAnotherObjectChanged", false,
              [](ChangedObjects& after, std::int64_t table) { rowOfAnother(after.catalog, table).values += "x"; },
              "the new file's catalog MSysObjects, as the engine's reader reads it, differs from the old file's in "
              "objects other than table keys"},
        Fault{"TheReplacedTablesPermissionsNotKept", true,
              [](ChangedObjects& after, std::int64_t table) { dropRowsOf(after.permissions, table, 1); },
              "the new file's permissions MSysACEs, as the engine's reader reads them, do not keep those of table keys"},
        Fault{"AnAddedTableGivenNoPermissions", false,
              [](ChangedObjects& after, std::int64_t table) { dropRowsOf(after.permissions, table, 0); },
              "the new file's permissions MSysACEs, as the engine's reader reads them, give table keys none"},
        Fault{"TheTableNamedInAnotherLetterCase", true, [](ChangedObjects& after, std::int64_t) { after.tableName = "KEYS"; },
              "the new file's catalog MSysObjects, as the engine's reader reads it, does not hold one row for table keys"},
        Fault{"TwoCatalogRowsForTheTable", false,
              [](ChangedObjects& after, std::int64_t table) {
                  for (const change::ObjectRow& row : std::vector<change::ObjectRow>(after.catalog))
                      if (row.object == table) after.catalog.push_back(row);
              },
              "the new file's catalog MSysObjects, as the engine's reader reads it, does not hold one row for table keys"}),
    kolmar::test::ByCaseName());

// Both readers see the same rows of the catalog and of the permissions.
TEST(ChangedObjects, BothReadersSeeTheSameRows) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    changedCopy(regionDatabase(), file, {kCreateKeys}, {"PRG  BAL"});
    const ChangedObjects engine = byEngine(file, true);
    const ChangedObjects libmdb = change::objectsByLibmdb(file, "keys", true);
    EXPECT_EQ(engine.catalog.size(), libmdb.catalog.size());
    EXPECT_EQ(engine.permissions.size(), libmdb.permissions.size());
    EXPECT_EQ(engine.table, libmdb.table);
    EXPECT_EQ(engine.values, libmdb.values);
}

}  // namespace
}  // namespace kolmar::jet::test
