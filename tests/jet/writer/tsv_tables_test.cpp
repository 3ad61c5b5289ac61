// Tables kept as tab-separated text: reading them, the errors that name the file, line and
// column, the database built from them, and the kolmar-mkdb program.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "jet/writer/jet_writer.h"
#include "jet/writer/tsv_tables.h"
#include "support/case_names.h"
#include "support/libmdb_reader.h"
#include "platform/error.h"
#include "support/test_support.h"

namespace kolmar::jet::writer {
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
    DatabaseWriter writer;
    for (auto& table : readTsvFolder(folder)) writer.addTable(std::move(table));
    writer.write(file);
    return file;
}

TEST(TsvTables, ReadsTypesWidthsNullsAndTheKey) {
    TableContents kinds = readTsvTable(kolmar::test::fixture("kinds/Kinds.tsv"));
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

    TableContents codes = readTsvTable(kolmar::test::fixture("kinds/Codes.tsv"));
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
        readTsvTable(file);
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
        BadFile{"key text with a blank inside", "K:TEXT(5):KEY\nA B\n", "2: column 1 (\"K\"): a key text may hold only letters and digits, not \"A B\""}),
    kolmar::test::ByCaseName());

TEST(TsvTables, CrLfLinesAndATrailingLineEnd) {
    kolmar::test::TempDir dir;
    kolmar::test::writeFile(dir / "T.tsv", "A:LONG\tB:TEXT(5)\r\n1\tx\r\n2\t\r\n");
    TableContents table = readTsvTable(dir / "T.tsv");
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
    std::filesystem::create_directory(dir / "tables");
    kolmar::test::writeFile(dir / "tables" / "Navaids.tsv", "ID:LONG\tFreq:LONG\n1\t11390\n2\tabc\n");
    auto result = run(test::quoted(dir / "tables") + " " + test::quoted(dir / "out.mdb"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "kolmar-mkdb: " + (dir / "tables" / "Navaids.tsv").string() +
                                 ":3: column 2 (\"Freq\"): \"abc\" is not a number (LONG)\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mdb"));
}

TEST_F(Mkdb, ReportsATableNameTheCatalogCannotHold) {
    kolmar::test::TempDir dir;
    std::filesystem::create_directory(dir / "tables");
    kolmar::test::writeFile(dir / "tables" / "my table.tsv", "ID:LONG\n1\n");
    auto result = run(test::quoted(dir / "tables") + " " + test::quoted(dir / "out.mdb"));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("my table.tsv: The table name \"my table\" cannot be written"), std::string::npos)
        << result.output;
}

TEST_F(Mkdb, ExplainsItselfAndTheKeyMarker) {
    auto help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Usage: kolmar-mkdb TABLES_DIR OUTPUT.mdb"), std::string::npos);
    EXPECT_NE(help.output.find(":KEY"), std::string::npos);
    EXPECT_EQ(run("only-one-argument").status, 2);
}

}  // namespace
}  // namespace kolmar::jet::writer
