// SPDX-License-Identifier: GPL-3.0-or-later
// What the writer refuses, what it lays out besides the tables, and how it writes the file.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "jet/create/jet_writer.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/libmdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

// ---------------------------------------------------------------------------------------
// Refused tables: each case names what is at fault.

struct Refusal {
    const char* name;
    create::TableContents table;
    const char* message;  // a part of the error text
};

create::TableContents one(std::vector<Column> columns, std::vector<std::vector<Value>> rows, std::string key = "") {
    return {"T", std::move(columns), std::move(rows), std::move(key)};
}

void PrintTo(const Refusal& test, std::ostream* os) { *os << test.name; }

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, NamesTheFault) {
    create::DatabaseWriter writer;
    try {
        writer.addTable(GetParam().table);
        FAIL() << "accepted: " << GetParam().name;
    } catch (const kolmar::Error& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
            << GetParam().name << ": " << error.what();
    }
}

const Column kLong{"N", ColumnType::Long};
const Column kText{"S", ColumnType::Text, 4};

INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(
        Refusal{"blank in a table name", {"Air ways", {kLong}, {}, ""}, "table name \"Air ways\""},
        Refusal{"letter beyond ASCII in a table name", {"Letiště", {kLong}, {}, ""}, "letters and digits"},
        Refusal{"empty table name", {"", {kLong}, {}, ""}, "table name \"\""},
        Refusal{"system table name", {"MSysThing", {kLong}, {}, ""}, "reserved"},
        Refusal{"no columns", {"T", {}, {}, ""}, "has no columns"},
        Refusal{"two columns of one name", one({{"a", ColumnType::Long}, {"A", ColumnType::Byte}}, {}), "two columns named \"A\""},
        Refusal{"text width 0", one({{"S", ColumnType::Text, 0}}, {}), "width of 0"},
        Refusal{"text width 256", one({{"S", ColumnType::Text, 256}}, {}), "width of 256"},
        Refusal{"text in a Long", one({kLong}, {{std::string("7")}}), "row 1, column \"N\": a Long column takes an integer"},
        Refusal{"Byte 256", one({{"B", ColumnType::Byte}}, {{std::int64_t{1}}, {std::int64_t{256}}}), "row 2, column \"B\": 256 is outside"},
        Refusal{"Byte minus 1", one({{"B", ColumnType::Byte}}, {{std::int64_t{-1}}}), "-1 is outside"},
        Refusal{"Integer 32768", one({{"I", ColumnType::Integer}}, {{std::int64_t{32768}}}), "32768 is outside"},
        Refusal{"Long 2 to the 31st", one({kLong}, {{std::int64_t{2147483648LL}}}), "2147483648 is outside"},
        Refusal{"Boolean 2", one({{"F", ColumnType::Boolean}}, {{std::int64_t{2}}}), "2 is outside"},
        Refusal{"empty Boolean", one({{"F", ColumnType::Boolean}}, {{Value{}}}), "a Boolean value cannot be empty"},
        Refusal{"text too long", one({kText}, {{std::string("ABCDE")}}), "\"ABCDE\" is longer than the column's 4"},
        Refusal{"invalid UTF-8", one({kText}, {{std::string("\xC3\x28")}}), "not valid UTF-8"},
        Refusal{"character beyond U+FFFF", one({kText}, {{std::string("\xF0\x9F\x9B\xA9")}}), "beyond U+FFFF"},
        Refusal{"number in a text", one({kText}, {{std::int64_t{3}}}), "a Text column takes a text"},
        Refusal{"row too short", one({kLong, kText}, {{std::int64_t{1}}}), "row 1: 1 values for 2 columns"},
        Refusal{"row too long", one({kLong}, {{std::int64_t{1}, std::int64_t{2}}}), "row 1: 2 values for 1 columns"},
        Refusal{"key column missing", one({kLong}, {}, "ID"), "no column \"ID\""},
        Refusal{"empty key", one({kLong}, {{std::int64_t{1}}, {Value{}}}, "N"), "row 2, column \"N\": the primary key cannot be empty"},
        Refusal{"repeated key", one({kLong}, {{std::int64_t{1}}, {std::int64_t{1}}}, "N"), "row 2, column \"N\": the primary key repeats"},
        Refusal{"key texts equal but for case", one({kText}, {{std::string("ab")}, {std::string("AB")}}, "S"), "repeats"},
        Refusal{"key texts equal but for trailing blanks", one({kText}, {{std::string("A-B")}, {std::string("a-b ")}}, "S"), "repeats"},
        Refusal{"key text of no supported code page", one({kText}, {{std::string("A\xE4\xB8\xAD" "B")}}, "S"), "only characters of the Windows code pages 1250 to 1258"},
        Refusal{"key on a memo", one({{"M", ColumnType::Memo}}, {}, "M"), "cannot carry the primary key"},
        Refusal{"key on a Boolean", one({{"F", ColumnType::Boolean}}, {}, "F"), "cannot carry the primary key"},
        Refusal{"U+0100 after a leading U+FEFF", one({kText}, {{std::string("\xEF\xBB\xBF\xC4\x80")}}), "cannot hold U+0100"},
        Refusal{"NUL after a leading U+FEFF", one({{"M", ColumnType::Memo}}, {{std::string("\xEF\xBB\xBF\0", 4)}}), "cannot hold U+0000"},
        Refusal{"full stop in a column name", one({{"A.B", ColumnType::Long}}, {}), "column \"A.B\": a column name cannot hold \".\""},
        Refusal{"NUL in a column name", one({{std::string("A\0B", 3), ColumnType::Long}}, {}), "cannot hold control characters"},
        Refusal{"column name of 65 characters", one({{std::string(65, 'c'), ColumnType::Long}}, {}), "1 to 64 characters"}),
    kolmar::test::ByCaseName());

TEST(Refused, ASecondTableOfTheSameNameInAnyCase) {
    create::DatabaseWriter writer;
    writer.addTable({"Navaids", {kLong}, {}, ""});
    EXPECT_EQ(kolmar::test::errorOf([&] { writer.addTable({"NAVAIDS", {kLong}, {}, ""}); }),
              "The database already has a table named \"NAVAIDS\"");
}

TEST(Refused, ARowLongerThanAPage) {
    create::DatabaseWriter writer;
    std::vector<Column> columns;
    std::vector<Value> row;
    for (int i = 0; i < 20; ++i) {
        columns.push_back({"C" + std::to_string(i), ColumnType::Text, 255});
        row.push_back(std::string(255, static_cast<char>('a' + i)) + "");
    }
    row[0] = std::string(255, 'a');
    writer.addTable({"Wide", columns, {row}, ""});
    try {
        writer.build();
        FAIL() << "a 10 000-byte row was written";
    } catch (const kolmar::Error& error) {
        EXPECT_NE(std::string(error.what()).find("Row 1 of table \"Wide\" is longer than a database page"), std::string::npos)
            << error.what();
    }
}

// ---------------------------------------------------------------------------------------
// The rest of the file.

TEST(Layout, HeaderIsAnUnencryptedJet4DatabaseWithTheGeneralSortOrder) {
    kolmar::test::TempDir dir;
    create::DatabaseWriter writer;
    auto file = dir / "h.mdb";
    writer.write(file);
    auto info = test::libmdbFileInfo(file);
    EXPECT_EQ(info.jetVersion, 1);
    EXPECT_EQ(info.languageId, 1033);
    EXPECT_EQ(info.codePage, 1252);
    EXPECT_EQ(info.databaseKey, 0);
    EXPECT_EQ(test::runCommand("mdb-ver " + test::quoted(file)).output, "JET4\n");
    EXPECT_EQ(std::filesystem::file_size(file) % 4096, 0u);
}

TEST(Layout, CatalogHoldsTheSystemObjectsAndEveryTable) {
    kolmar::test::TempDir dir;
    create::DatabaseWriter writer;
    writer.setTimestamp(0);
    writer.addTable({"Waypoints", {kLong}, {}, ""});
    writer.addTable({"config", {kText}, {}, ""});
    auto file = dir / "c.mdb";
    writer.write(file);

    EXPECT_EQ(test::libmdbTables(file, true),
              (std::vector<std::string>{"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships", "Waypoints",
                                        "config"}));
    EXPECT_EQ(test::libmdbTables(file), (std::vector<std::string>{"Waypoints", "config"}));
    EXPECT_EQ(test::runCommand("mdb-tables -1 " + test::quoted(file)).output, "Waypoints\nconfig\n");

    auto catalog = test::readWithLibmdb(file, "MSysObjects");
    std::map<std::string, std::vector<Value>> byName;
    for (const auto& row : catalog.rows) byName[std::get<std::string>(row[2])] = row;
    for (const char* name : {"Tables", "Databases", "Relationships", "MSysDb", "DataAccessPages", "Forms", "Modules",
                             "Reports", "Scripts", "SysRel", "MSysObjects", "MSysACEs", "MSysQueries",
                             "MSysRelationships", "Waypoints", "config"}) {
        EXPECT_TRUE(byName.count(name)) << name;
    }
    EXPECT_EQ(byName.size(), 16u);
    EXPECT_EQ(byName["Tables"][0], Value{std::int64_t{0x0F000001}});
    EXPECT_EQ(byName["MSysObjects"][0], Value{std::int64_t{2}});
    EXPECT_EQ(byName["Waypoints"][1], Value{std::int64_t{0x0F000001}});  // in the Tables container
    EXPECT_EQ(byName["Waypoints"][3], Value{std::int64_t{1}});           // a table
    EXPECT_EQ(byName["Waypoints"][4], Value{std::string("1970-01-01 00:00:00")});  // 1 January 1970

    // The table's id is its definition page, and its permission rows name it.
    std::int64_t id = std::get<std::int64_t>(byName["Waypoints"][0]);
    auto aces = test::readWithLibmdb(file, "MSysACEs");
    int rows = 0;
    for (const auto& row : aces.rows) rows += row[0] == Value{id};
    EXPECT_EQ(rows, 4);

    auto properties = test::runCommand("mdb-prop " + test::quoted(file) + " MSysDb");
    EXPECT_NE(properties.output.find("AccessVersion: 08.50"), std::string::npos) << properties.output;
}

TEST(Layout, AnEmptyDatabaseOpensAndListsNoTables) {
    kolmar::test::TempDir dir;
    auto file = dir / "empty.mdb";
    create::DatabaseWriter().write(file);
    EXPECT_TRUE(test::libmdbTables(file).empty());
    EXPECT_EQ(test::runCommand("mdb-schema " + test::quoted(file) + " >/dev/null 2>&1").status, 0);
}

// ---------------------------------------------------------------------------------------
// Writing the file.

create::DatabaseWriter small() {
    create::DatabaseWriter writer;
    writer.addTable({"config", {{"key", ColumnType::Text, 50}, {"val", ColumnType::Text, 50}},
                     {{std::string("CycleName"), std::string("1310")}}, ""});
    return writer;
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const kolmar::Error& error) {
        return error.what();
    }
    return "";
}

TEST(Writing, AMissingFolderIsNamed) {
    kolmar::test::TempDir dir;
    auto target = dir / "missing" / "nd.mdb";
    std::string error = errorOf([&] { small().write(target); });
    EXPECT_NE(error.find(target.string()), std::string::npos) << error;
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    EXPECT_TRUE(folderEntries(dir.path()).empty());
}

TEST(Writing, AReadOnlyFolderLeavesNothingBehind) {
    kolmar::test::TempDir dir;
    auto folder = dir / "ro";
    std::filesystem::create_directory(folder);
    kolmar::test::writeFile(folder / "nd.mdb", "old contents");
    ::chmod(folder.c_str(), 0555);
    std::string error;
    {
        kolmar::test::AsNobody nobody;
        error = errorOf([&] { small().write(folder / "nd.mdb"); });
    }
    ::chmod(folder.c_str(), 0755);
    EXPECT_NE(error.find((folder / "nd.mdb").string()), std::string::npos) << error;
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"nd.mdb"});
    EXPECT_EQ(kolmar::test::readFile(folder / "nd.mdb"), "old contents");
}

TEST(Writing, AWriteThatFailsMidwayKeepsTheOldFile) {
    // The file size limit stands for a full disk: the write stops after the first pages.
    kolmar::test::TempDir dir;
    auto target = dir / "nd.mdb";
    kolmar::test::writeFile(target, "old contents");
    create::TableContents big{"Big", {{"ID", ColumnType::Long}, {"Name", ColumnType::Text, 100}}, {}, "ID"};
    for (int i = 1; i <= 5000; ++i) big.rows.push_back({std::int64_t{i}, std::string(100, 'n')});
    create::DatabaseWriter writer;
    writer.addTable(big);

    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string error = errorOf([&] { writer.write(target); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);

    EXPECT_NE(error.find(target.string()), std::string::npos) << error;
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"nd.mdb"});
    EXPECT_EQ(kolmar::test::readFile(target), "old contents");
}

TEST(Writing, AnExistingFileIsReplacedWholeKeepingItsPermissions) {
    kolmar::test::TempDir dir;
    auto target = dir / "nd.mdb";
    kolmar::test::writeFile(target, std::string(100000, 'x'));
    ::chmod(target.c_str(), 0640);
    small().write(target);
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"nd.mdb"});
    EXPECT_EQ(test::readWithLibmdb(target, "config").rows.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(target), small().build().size());
}

TEST(Writing, AFolderInTheWayIsNotReplaced) {
    kolmar::test::TempDir dir;
    std::filesystem::create_directory(dir / "nd.mdb");
    std::string error = errorOf([&] { small().write(dir / "nd.mdb"); });
    EXPECT_NE(error.find((dir / "nd.mdb").string()), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "nd.mdb"));
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"nd.mdb"});
}

TEST(Writing, TheSameTablesAndTimeGiveTheSameBytes) {
    create::DatabaseWriter a = small(), b = small();
    a.setTimestamp(1381000000);
    b.setTimestamp(1381000000);
    EXPECT_EQ(a.build(), b.build());
}

}  // namespace
}  // namespace kolmar::jet
