// SPDX-License-Identifier: GPL-3.0-or-later
// Tables kept as tab-separated text: reading them, the errors that name the file, line and
// column, the database built from them, and the kolmar-mkdb program.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "jet/create/jet_writer.h"
#include "kolmar-mkdb/tsv_tables.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/libmdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

// Tables of every column kind, with NULLs and texts beyond ASCII (tests/fixtures/kinds/).
std::filesystem::path kindsTables() { return kolmar::test::fixture("kinds"); }

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        cells.push_back(line.substr(start, tab - start));
    }
    cells.push_back(line.substr(start));
    return cells;
}

// One cell of a table file and one of mdb-export's output stand for the same value.
bool sameCell(const std::string& type, const std::string& written, const std::string& exported) {
    if (written.empty() || exported.empty()) return written.empty() && exported.empty();
    if (type.rfind("DOUBLE", 0) == 0) {
        double a = std::stod(written), b = std::stod(exported);
        return a == b || std::fabs(a - b) <= 1e-15 * std::fabs(a);
    }
    if (type.rfind("BYTE", 0) == 0 || type.rfind("INT", 0) == 0 || type.rfind("LONG", 0) == 0 ||
        type.rfind("BOOL", 0) == 0) {
        return std::stoll(written) == std::stoll(exported);
    }
    return written == exported;
}

// mdb-export of each table gives back the table file, value for value.
void expectExportsEqualTables(const std::filesystem::path& database, const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".tsv") continue;
        std::string name = entry.path().stem();
        auto written = splitLines(kolmar::test::readFile(entry.path()));
        auto exported = test::runCommand("mdb-export -Q -d '\t' " + test::quoted(database) + " " + name);
        ASSERT_EQ(exported.status, 0) << name;
        auto lines = splitLines(exported.output);
        ASSERT_EQ(lines.size(), written.size()) << name;
        auto header = splitTabs(written[0]);
        std::vector<std::string> names, types;
        for (const std::string& cell : header) {
            names.push_back(cell.substr(0, cell.find(':')));
            types.push_back(cell.substr(cell.find(':') + 1));
        }
        EXPECT_EQ(splitTabs(lines[0]), names) << name;
        for (std::size_t r = 1; r < written.size(); ++r) {
            auto a = splitTabs(written[r]);
            auto b = splitTabs(lines[r]);
            ASSERT_EQ(a.size(), b.size()) << name << " line " << r + 1;
            for (std::size_t c = 0; c < a.size(); ++c) {
                EXPECT_TRUE(sameCell(types[c], a[c], b[c]))
                    << name << " line " << r + 1 << " column " << names[c] << ": \"" << a[c] << "\" exported as \""
                    << b[c] << "\"";
            }
        }
    }
}

std::filesystem::path build(const std::filesystem::path& folder, const std::filesystem::path& file) {
    create::DatabaseWriter writer;
    for (auto& table : mkdb::readTsvFolder(folder)) writer.addTable(std::move(table));
    writer.write(file);
    return file;
}

TEST(TsvTables, ReadsTypesWidthsNullsAndTheKey) {
    create::TableContents kinds = mkdb::readTsvTable(kolmar::test::fixture("kinds/Kinds.tsv"));
    EXPECT_EQ(kinds.name, "Kinds");
    ASSERT_EQ(kinds.columns.size(), 7u);
    EXPECT_EQ(kinds.columns[1].type, ColumnType::Text);
    EXPECT_EQ(kinds.columns[1].width, 40);
    EXPECT_EQ(kinds.columns[2].type, ColumnType::Byte);
    EXPECT_EQ(kinds.columns[3].type, ColumnType::Integer);
    EXPECT_EQ(kinds.columns[4].type, ColumnType::Boolean);
    EXPECT_EQ(kinds.columns[5].type, ColumnType::Double);
    EXPECT_EQ(kinds.columns[6].type, ColumnType::Memo);
    EXPECT_EQ(kinds.primaryKey, "ID");  // a column named ID
    ASSERT_EQ(kinds.rows.size(), 5u);
    EXPECT_EQ(kinds.rows[0][1], Value{std::string("Praha-Ruzyně")});
    EXPECT_EQ(kinds.rows[2][1], Value{});
    EXPECT_EQ(kinds.rows[0][5], Value{50.1008333});
    EXPECT_EQ(kinds.rows[3][5], Value{1e-300});

    create::TableContents codes = mkdb::readTsvTable(kolmar::test::fixture("kinds/Codes.tsv"));
    EXPECT_EQ(codes.primaryKey, "Code");  // the KEY marker
    EXPECT_EQ(codes.columns[0].width, 5);
}

TEST(TsvTables, ExportOfTheBuiltDatabaseGivesBackTheTables) {
    kolmar::test::TempDir dir;
    expectExportsEqualTables(build(kindsTables(), dir / "kinds.mdb"), kindsTables());
}

TEST(TsvTables, ExportOfTheRegionGivesBackItsTables) {
    // The region fixture's tables (tests/fixtures/region/tables, dumped from a database made outside).
    kolmar::test::TempDir dir;
    auto tables = kolmar::test::fixture("region/tables");
    expectExportsEqualTables(build(tables, dir / "region.mdb"), tables);
}

struct BadFile {
    const char* name;
    const char* contents;
    const char* message;  // the error text after the file name
};

void PrintTo(const BadFile& test, std::ostream* os) { *os << test.name; }

class BadTableFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadTableFile, NamesFileLineAndColumn) {
    kolmar::test::TempDir dir;
    auto file = dir / "Bad.tsv";
    kolmar::test::writeFile(file, GetParam().contents);
    try {
        mkdb::readTsvTable(file);
        FAIL() << "accepted: " << GetParam().name;
    } catch (const kolmar::Error& error) {
        EXPECT_EQ(std::string(error.what()), file.string() + ":" + GetParam().message) << GetParam().name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadTableFile,
    ::testing::Values(
        BadFile{"empty file", "", "0: the file is empty; its first line must name the columns"},
        BadFile{"heading without a type", "ID\n", "1: column 1 (\"ID\"): a column heading is NAME:TYPE"},
        BadFile{"unknown type", "ID:LONG\tX:REAL\n", "1: column 2 (\"X\"): unknown type \"REAL\" (TEXT(n), MEMO, BYTE, INT, LONG, DOUBLE or BOOL)"},
        BadFile{"text width 0", "A:TEXT(0)\n", "1: column 1 (\"A\"): a text width must be from 1 to 255, not \"0\""},
        BadFile{"text width 300", "A:TEXT(300)\n", "1: column 1 (\"A\"): a text width must be from 1 to 255, not \"300\""},
        BadFile{"unknown marker", "A:LONG:PK\n", "1: column 1 (\"A\"): \"PK\" is not a column marker (KEY)"},
        BadFile{"two key columns", "A:LONG:KEY\tB:LONG:KEY\n", "1: column 2 (\"B\"): a second KEY column"},
        BadFile{"two columns of one name", "A:LONG\ta:LONG\n", "1: column 2 (\"a\"): a second column of that name"},
        BadFile{"bad number", "ID:LONG\tN:INT\n1\t12x\n", "2: column 2 (\"N\"): \"12x\" is not a number (INT)"},
        BadFile{"number out of range", "ID:LONG\tN:BYTE\n1\t2\n2\t300\n", "3: column 2 (\"N\"): 300 is out of the range of a BYTE (0 to 255)"},
        BadFile{"bad double", "D:DOUBLE\n1,5\n", "2: column 1 (\"D\"): \"1,5\" is not a number (DOUBLE)"},
        BadFile{"bad boolean", "F:BOOL\n2\n", "2: column 1 (\"F\"): \"2\" is not a BOOL (0 or 1)"},
        BadFile{"empty boolean", "A:LONG\tF:BOOL\n1\t\n", "2: column 2 (\"F\"): a BOOL cell cannot be empty"},
        BadFile{"too many cells", "A:LONG\tB:LONG\n1\t2\t3\n", "2: a row with 3 cells, more than the 2 columns"},
        BadFile{"too few cells", "A:LONG\tB:LONG\n1\t2\n3\n", "3: a row with 1 cells, fewer than the 2 columns"},
        BadFile{"text too long", "A:TEXT(3)\nabcd\n", "2: column 1 (\"A\"): \"abcd\" is longer than the column's 3 characters"},
        BadFile{"invalid UTF-8", "A:TEXT(3)\n\xff\n", "2: column 1 (\"A\"): the text is not valid UTF-8"},
        BadFile{"empty key", "ID:LONG\tA:LONG\n\t1\n", "2: column 1 (\"ID\"): the primary key cannot be empty"},
        BadFile{"repeated key", "ID:LONG\n1\n2\n1\n", "4: column 1 (\"ID\"): the key 1 repeats"},
        BadFile{"key text of no supported code page", "K:TEXT(5):KEY\nA\xE4\xB8\xAD" "B\n", "2: column 1 (\"K\"): a key text may hold only characters of the Windows code pages 1250 to 1258, not \"A\xE4\xB8\xAD" "B\""},
        BadFile{"key texts alike in the General sort order", "K:TEXT(8):KEY\nStra\xC3\x9F" "e\nSTRASSE\n", "3: column 1 (\"K\"): the key STRASSE repeats"},
        BadFile{"memo key", "ID:LONG\tM:MEMO:KEY\n1\tx\n", "1: column 2 (\"M\"): a MEMO column cannot carry the primary key"},
        BadFile{"memo column named ID", "ID:MEMO\nx\n", "1: column 1 (\"ID\"): a MEMO column cannot carry the primary key"},
        BadFile{"boolean key", "F:BOOL:KEY\n1\n", "1: column 1 (\"F\"): a BOOL column cannot carry the primary key"},
        BadFile{"byte-order mark inside the headings", "ID:LONG\tA\xEF\xBB\xBF:TEXT(3)\n1\tx\n",
                "1: column 2 (\"A<U+FEFF>:TEXT(3)\"): the heading holds the invisible character U+FEFF (a byte-order "
                "mark); a file may begin with one mark, and no heading may hold it"},
        BadFile{"two byte-order marks before the headings", "\xEF\xBB\xBF\xEF\xBB\xBFID:LONG\n1\n",
                "1: column 1 (\"<U+FEFF>ID:LONG\"): the heading holds the invisible character U+FEFF (a byte-order "
                "mark); a file may begin with one mark, and no heading may hold it"}),
    kolmar::test::ByCaseName());

TEST(TsvTables, AByteOrderMarkBeforeTheHeadingsIsSkipped) {
    kolmar::test::TempDir dir;
    kolmar::test::writeFile(dir / "T.tsv", "\xEF\xBB\xBFID:LONG\tA:TEXT(3)\n1\tx\n");
    create::TableContents table = mkdb::readTsvTable(dir / "T.tsv");
    ASSERT_EQ(table.columns.size(), 2u);
    EXPECT_EQ(table.columns[0].name, "ID");
    EXPECT_EQ(table.primaryKey, "ID");
}

// Names Jet does not allow, refused with the line and the column of their heading.
struct BadName {
    const char* name;
    std::string heading;
    const char* message;
};

void PrintTo(const BadName& test, std::ostream* os) { *os << test.name; }

class BadColumnName : public ::testing::TestWithParam<BadName> {};

TEST_P(BadColumnName, IsRefusedWithTheFileLineAndColumn) {
    kolmar::test::TempDir dir;
    const auto file = dir / "Names.tsv";
    create::TableContents table = mkdb::parseTsvTable("Names", "ID:LONG\t" + GetParam().heading + ":LONG\n1\t2\n", file.string());
    create::DatabaseWriter writer;
    try {
        mkdb::addTsvTable(writer, std::move(table), file);
        FAIL() << "accepted";
    } catch (const kolmar::Error& error) {
        EXPECT_EQ(std::string(error.what()), file.string() + ":1: column 2 " + GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadColumnName,
    ::testing::Values(
        BadName{"NulByte", std::string("A\0B", 3), "(\"A\\x00B\"): a column name cannot hold control characters"},
        BadName{"ControlCharacter", "A\x1B", "(\"A\\x1B\"): a column name cannot hold control characters"},
        BadName{"FullStop", "A.B", "(\"A.B\"): a column name cannot hold \".\", \"!\", \"`\", \"[\" or \"]\""},
        BadName{"ExclamationMark", "A!B", "(\"A!B\"): a column name cannot hold \".\", \"!\", \"`\", \"[\" or \"]\""},
        BadName{"Brackets", "[A]", "(\"[A]\"): a column name cannot hold \".\", \"!\", \"`\", \"[\" or \"]\""},
        BadName{"GraveAccent", "A`B", "(\"A`B\"): a column name cannot hold \".\", \"!\", \"`\", \"[\" or \"]\""},
        BadName{"LeadingBlank", " A", "(\" A\"): a column name cannot begin with a blank"},
        BadName{"SixtyFiveCharacters", std::string(65, 'n'),
                "(\"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\"): a column name has 1 to 64 characters"}),
    kolmar::test::ByCaseName());

TEST(TsvTables, SixtyFourCharactersAndInnerBlanksMakeAColumnName) {
    kolmar::test::TempDir dir;
    create::DatabaseWriter writer;
    mkdb::addTsvTable(writer, mkdb::parseTsvTable("Names", "ID:LONG\t" + std::string(63, 'n') + "\xC5\x99:LONG\tA b:LONG\n1\t2\t3\n", "x"), "x");
}

TEST(TsvTables, RowsTheWriterRefusesAreNamedByTheirLine) {
    // Row 2 of the table is line 3 of its file, after the headings.
    create::TableContents table{"T", {{"N", ColumnType::Long}}, {{std::int64_t{1}}, {std::string("x")}}, ""};
    create::DatabaseWriter writer;
    try {
        mkdb::addTsvTable(writer, table, "T.tsv");
        FAIL() << "accepted";
    } catch (const kolmar::Error& error) {
        EXPECT_EQ(std::string(error.what()), "T.tsv:3: column 1 (\"N\"): a Long column takes an integer");
    }
}

// What stands in place of a table file, made by the test.
struct SpecialEntry {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
};

void PrintTo(const SpecialEntry& test, std::ostream* os) { *os << test.name; }

class SpecialTableEntry : public ::testing::TestWithParam<SpecialEntry> {};

TEST_P(SpecialTableEntry, IsAnErrorNamingIt) {
    kolmar::test::TempDir dir;
    kolmar::test::writeFile(dir / "A.tsv", "ID:LONG\n1\n");
    const auto entry = dir / "B.tsv";
    GetParam().make(entry);
    try {
        mkdb::readTsvFolder(dir.path());
        FAIL() << "accepted";
    } catch (const kolmar::FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot read the table file " + entry.string() + ": " + GetParam().reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialTableEntry,
    ::testing::Values(
        SpecialEntry{"NamedPipe", [](const std::filesystem::path& path) { ::mkfifo(path.c_str(), 0600); },
                     "it is a named pipe (FIFO)"},
        SpecialEntry{"LinkToADevice",
                     [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/null", path); },
                     "it is a device"},
        SpecialEntry{"Folder", [](const std::filesystem::path& path) { std::filesystem::create_directory(path); },
                     "it is a folder"},
        SpecialEntry{"DanglingLink",
                     [](const std::filesystem::path& path) {
                         std::filesystem::create_symlink(path.parent_path() / "gone", path);
                     },
                     "No such file or directory"}),
    kolmar::test::ByCaseName());

TEST(TsvTables, CrLfLinesAndATrailingLineEnd) {
    kolmar::test::TempDir dir;
    kolmar::test::writeFile(dir / "T.tsv", "A:LONG\tB:TEXT(5)\r\n1\tx\r\n2\t\r\n");
    create::TableContents table = mkdb::readTsvTable(dir / "T.tsv");
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0][1], Value{std::string("x")});
    EXPECT_EQ(table.rows[1][1], Value{});
    EXPECT_TRUE(table.primaryKey.empty());
}

// ---------------------------------------------------------------------------------------
// The program.

std::filesystem::path mkdbProgram() { return std::filesystem::path(KOLMAR_CLI_PATH).parent_path() / "kolmar-mkdb"; }

class Mkdb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(mkdbProgram())) << mkdbProgram().string() << " is missing";
    }
    test::CommandResult run(const std::string& arguments) {
        return test::runCommand(test::quoted(mkdbProgram()) + " " + arguments + " 2>&1");
    }
    // Puts a table file into the folder "tables" of `dir`; returns its path.
    std::filesystem::path putTable(const kolmar::test::TempDir& dir, const std::string& name, const std::string& text) {
        std::filesystem::create_directories(dir / "tables");
        kolmar::test::writeFile(dir / "tables" / name, text);
        return dir / "tables" / name;
    }
    // Builds "out.mdb" in `dir` from its folder "tables".
    test::CommandResult buildTables(const kolmar::test::TempDir& dir) {
        return run(test::quoted(dir / "tables") + " " + test::quoted(dir / "out.mdb"));
    }
};

TEST_F(Mkdb, BuildsTheDatabaseOfAFolder) {
    kolmar::test::TempDir dir;
    auto result = run(test::quoted(kindsTables()) + " " + test::quoted(dir / "out.mdb"));
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(test::libmdbTables(dir / "out.mdb"), (std::vector<std::string>{"Codes", "Kinds"}));
}

TEST_F(Mkdb, DatesObjectsAtSourceDateEpoch) {
    kolmar::test::TempDir dir;
    auto a = dir / "a.mdb", b = dir / "b.mdb";
    EXPECT_EQ(run("").status, 2);
    ASSERT_EQ(test::runCommand("SOURCE_DATE_EPOCH=1381000000 " + test::quoted(mkdbProgram()) + " " +
                               test::quoted(kindsTables()) + " " + test::quoted(a)).status, 0);
    ASSERT_EQ(test::runCommand("SOURCE_DATE_EPOCH=1381000000 " + test::quoted(mkdbProgram()) + " " +
                               test::quoted(kindsTables()) + " " + test::quoted(b)).status, 0);
    EXPECT_EQ(kolmar::test::readFile(a), kolmar::test::readFile(b));
}

TEST_F(Mkdb, ReportsTheFileLineAndColumnAndWritesNothing) {
    kolmar::test::TempDir dir;
    const auto file = putTable(dir, "Navaids.tsv", "ID:LONG\tFreq:LONG\n1\t11390\n2\tabc\n");
    auto result = buildTables(dir);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "kolmar-mkdb: " + file.string() +
                                 ":3: column 2 (\"Freq\"): \"abc\" is not a number (LONG)\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mdb"));
}

TEST_F(Mkdb, ReportsATableNameTheCatalogCannotHold) {
    kolmar::test::TempDir dir;
    putTable(dir, "my table.tsv", "ID:LONG\n1\n");
    auto result = buildTables(dir);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("my table.tsv: The table name \"my table\" cannot be written"), std::string::npos)
        << result.output;
}

TEST_F(Mkdb, AMemoKeyIsReportedWithTheFileLineAndColumn) {
    kolmar::test::TempDir dir;
    const auto file = putTable(dir, "Notes.tsv", "Text:MEMO:KEY\nx\n");
    auto result = buildTables(dir);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "kolmar-mkdb: " + file.string() +
                                 ":1: column 1 (\"Text\"): a MEMO column cannot carry the primary key\n");
}

TEST_F(Mkdb, ANamedPipeAmongTheTablesIsAnError) {
    kolmar::test::TempDir dir;
    putTable(dir, "A.tsv", "ID:LONG\n1\n");
    ASSERT_EQ(::mkfifo((dir / "tables" / "B.tsv").c_str(), 0600), 0);
    auto result = buildTables(dir);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "kolmar-mkdb: Cannot read the table file " + (dir / "tables" / "B.tsv").string() +
                                 ": it is a named pipe (FIFO)\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mdb"));
}

TEST_F(Mkdb, ExplainsItselfAndTheKeyMarker) {
    auto help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Usage: kolmar-mkdb TABLES_DIR OUTPUT.mdb"), std::string::npos);
    EXPECT_NE(help.output.find(":KEY"), std::string::npos);
    EXPECT_EQ(run("only-one-argument").status, 2);
}

}  // namespace
}  // namespace kolmar::jet
