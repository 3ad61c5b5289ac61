// SPDX-License-Identifier: GPL-3.0-or-later
// Round trips through the writer and libmdb: every column kind, NULLs, texts beyond ASCII,
// tables spanning many pages, the primary key.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "jet/create/jet_writer.h"
#include "jet/file/jet_file.h"
#include "support/libmdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

using test::readWithLibmdb;

std::string show(const Value& value) {
    if (std::holds_alternative<std::monostate>(value)) return "NULL";
    if (auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
    if (auto* d = std::get_if<double>(&value)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g (bits %016llx)", *d,
                      static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(*d)));
        return text;
    }
    return "'" + std::get<std::string>(value) + "'";
}

bool same(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (auto* d = std::get_if<double>(&a)) return std::bit_cast<std::uint64_t>(*d) == std::bit_cast<std::uint64_t>(std::get<double>(b));
    return a == b;
}

void expectRows(const std::vector<std::vector<Value>>& expected, const std::vector<std::vector<Value>>& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(expected[r].size(), actual[r].size()) << "row " << r;
        for (std::size_t c = 0; c < expected[r].size(); ++c) {
            EXPECT_TRUE(same(expected[r][c], actual[r][c]))
                << "row " << r << " column " << c << ": wrote " << show(expected[r][c]) << ", read "
                << show(actual[r][c]);
        }
    }
}

std::filesystem::path writeOne(const kolmar::test::TempDir& dir, const create::TableContents& table) {
    create::DatabaseWriter writer;
    writer.addTable(table);
    auto file = dir / "test.mdb";
    writer.write(file);
    return file;
}

TEST(RoundTrip, EveryColumnKindWithItsLimitsAndNulls) {
    kolmar::test::TempDir dir;
    create::TableContents table{"Kinds",
                        {{"Flag", ColumnType::Boolean},
                         {"Small", ColumnType::Byte},
                         {"Medium", ColumnType::Integer},
                         {"Large", ColumnType::Long},
                         {"Real", ColumnType::Double},
                         {"Word", ColumnType::Text, 255},
                         {"Note", ColumnType::Memo}},
                        {},
                        ""};
    const double denormal = std::numeric_limits<double>::denorm_min();
    std::vector<std::tuple<std::int64_t, Value, Value, Value, Value, Value, Value>> cases = {
        {0, std::int64_t{0}, std::int64_t{-32768}, std::int64_t{-2147483648LL}, -0.0, std::string("a"), std::string("m")},
        {1, std::int64_t{255}, std::int64_t{32767}, std::int64_t{2147483647}, denormal, std::string(255, 'z'), std::string(5000, 'q')},
        {0, Value{}, Value{}, Value{}, Value{}, Value{}, Value{}},
        {1, std::int64_t{7}, std::int64_t{-1}, std::int64_t{-1}, std::numeric_limits<double>::max(), std::string("ab"), std::string("ab")},
        {1, std::int64_t{128}, std::int64_t{256}, std::int64_t{65536}, 0.1 + 0.2, std::string("Ünïcødé ÿ"), std::string(100000, 'w')},
        {0, std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, -std::numeric_limits<double>::infinity(), std::string(" blanks  "), std::string("x\ty\r\nz")},
        {0, std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, 1e-300, std::string("€ sign"), std::string(2000, 'e') + "ř"},
    };
    for (auto& [flag, small, medium, large, real, word, note] : cases) {
        table.rows.push_back({flag, small, medium, large, real, word, note});
    }
    auto read = readWithLibmdb(writeOne(dir, table), "Kinds");

    ASSERT_EQ(read.columns.size(), 7u);
    const int types[] = {1, 2, 3, 4, 7, 10, 12};
    for (std::size_t c = 0; c < 7; ++c) {
        EXPECT_EQ(read.columns[c].name, table.columns[c].name);
        EXPECT_EQ(read.columns[c].type, types[c]) << table.columns[c].name;
    }
    EXPECT_EQ(read.columns[5].size, 510);
    EXPECT_EQ(read.rowCount, cases.size());
    expectRows(table.rows, read.rows);
}

TEST(RoundTrip, CzechTextsStoredAsUnicodeCompressedOrNot) {
    kolmar::test::TempDir dir;
    // Texts whose characters all lie below U+0100 are stored compressed, the others as
    // UTF-16; both read back unchanged, in a Text and in a Memo column.
    std::vector<std::string> texts = {"Příliš žluťoučký kůň úpěl ďábelské ódy",
                                      "PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ",
                                      "Brno-Tuřany",
                                      "Karlovy Vary",
                                      "Čáslav",
                                      "Hradec Králové",
                                      "x",
                                      "ěšč",
                                      "日本語"};
    create::TableContents table{"Places", {{"ID", ColumnType::Long}, {"Name", ColumnType::Text, 60}, {"Note", ColumnType::Memo}}, {}, "ID"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        table.rows.push_back({static_cast<std::int64_t>(i + 1), texts[i], texts[i] + " / " + texts[i]});
    }
    auto read = readWithLibmdb(writeOne(dir, table), "Places");
    expectRows(table.rows, read.rows);
}

TEST(RoundTrip, TextsBeginningWithAByteOrderMarkReadBackExactly) {
    // U+FEFF in UTF-16 little-endian is FF FE, the marker of a compressed text.
    kolmar::test::TempDir dir;
    const std::string mark = "\xEF\xBB\xBF";
    const std::vector<std::string> texts = {mark, mark + "ABC", mark + mark, mark + "\xC5\x98\xE6\x97\xA5", "A" + mark};
    create::TableContents table{"Marks", {{"ID", ColumnType::Long}, {"Name", ColumnType::Text, 10}, {"Note", ColumnType::Memo}}, {}, "ID"};
    for (std::size_t i = 0; i < texts.size(); ++i)
        table.rows.push_back({static_cast<std::int64_t>(i + 1), texts[i], texts[i] + std::string(3000, 'm')});
    const auto file = writeOne(dir, table);
    expectRows(table.rows, readWithLibmdb(file, "Marks").rows);

    file::JetFile reader(file.string(), file.string());
    std::vector<std::vector<Value>> rows;
    reader.readRows(*reader.findTable("Marks"), [&rows](std::vector<Value>& row) { rows.push_back(row); });
    expectRows(table.rows, rows);
}

TEST(RoundTrip, LargeTableSpansManyPagesInOrder) {
    kolmar::test::TempDir dir;
    create::TableContents table{"Waypoints",
                        {{"ID", ColumnType::Long},
                         {"Ident", ColumnType::Text, 5},
                         {"Collocated", ColumnType::Boolean},
                         {"Latitude", ColumnType::Double},
                         {"Longtitude", ColumnType::Double},
                         {"NavaidID", ColumnType::Long}},
                        {},
                        "ID"};
    const int rows = 200000;
    for (int i = 0; i < rows; ++i) {
        char ident[8];
        std::snprintf(ident, sizeof ident, "W%04d", i % 10000);
        table.rows.push_back({std::int64_t{i + 1}, std::string(ident), std::int64_t{i % 2}, 48.0 + i * 1e-5,
                              11.5 + std::sqrt(static_cast<double>(i)), i % 3 ? Value{std::int64_t{i}} : Value{}});
    }
    auto file = writeOne(dir, table);
    EXPECT_GT(std::filesystem::file_size(file), 1000u * 4096u);  // well past one usage map window
    auto read = readWithLibmdb(file, "Waypoints");
    EXPECT_EQ(read.rowCount, static_cast<unsigned>(rows));
    expectRows(table.rows, read.rows);
}

TEST(RoundTrip, PrimaryKeyIsAnIndexOfTheTable) {
    kolmar::test::TempDir dir;
    create::TableContents table{"Airports", {{"ID", ColumnType::Long}, {"ICAO", ColumnType::Text, 4}}, {}, "ID"};
    for (int i = 1; i <= 22; ++i) table.rows.push_back({std::int64_t{i}, std::string("LK") + char('A' + i)});
    auto read = readWithLibmdb(writeOne(dir, table), "Airports");
    ASSERT_EQ(read.indexes.size(), 1u);
    EXPECT_EQ(read.indexes[0].name, "PrimaryKey");
    EXPECT_EQ(read.indexes[0].type, 1);
    EXPECT_EQ(read.indexes[0].columns, std::vector<std::string>{"ID"});
    EXPECT_EQ(read.indexes[0].flags & 0x01u, 0x01u);  // unique
    EXPECT_NE(read.indexes[0].rootPage, 0u);

    auto schema = test::runCommand("mdb-schema " + test::quoted(dir / "test.mdb") + " postgres 2>/dev/null");
    EXPECT_EQ(schema.status, 0);
    EXPECT_NE(schema.output.find("ADD CONSTRAINT \"airports_pkey\" PRIMARY KEY (\"id\")"), std::string::npos)
        << schema.output;
}

TEST(RoundTrip, TablesWithoutRowsAndWithoutVariableColumns) {
    kolmar::test::TempDir dir;
    create::DatabaseWriter writer;
    writer.addTable({"Empty", {{"ID", ColumnType::Long}, {"Name", ColumnType::Text, 10}}, {}, "ID"});
    writer.addTable({"Fixed", {{"A", ColumnType::Byte}, {"B", ColumnType::Boolean}}, {{std::int64_t{3}, std::int64_t{1}}, {Value{}, std::int64_t{0}}}, ""});
    auto file = dir / "two.mdb";
    writer.write(file);
    EXPECT_EQ(test::libmdbTables(file), (std::vector<std::string>{"Empty", "Fixed"}));
    EXPECT_TRUE(readWithLibmdb(file, "Empty").rows.empty());
    expectRows({{std::int64_t{3}, std::int64_t{1}}, {Value{}, std::int64_t{0}}}, readWithLibmdb(file, "Fixed").rows);
}

TEST(RoundTrip, IntegersGivenForADoubleColumnAreStoredAsDoubles) {
    kolmar::test::TempDir dir;
    create::TableContents table{"T", {{"D", ColumnType::Double}}, {{std::int64_t{3}}, {2.5}}, ""};
    expectRows({{3.0}, {2.5}}, readWithLibmdb(writeOne(dir, table), "T").rows);
}

}  // namespace
}  // namespace kolmar::jet
