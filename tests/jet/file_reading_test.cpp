// SPDX-License-Identifier: GPL-3.0-or-later
// Reading of a real Jet 4 file: the region fixture's nd.mdb, written by an independent Jet
// library, against the TSV copies of its tables written by the same tool.

#include <gtest/gtest.h>

#include "jet/store/database.h"
#include "support/jet_support.h"
#include "support/region_tables.h"
#include "support/test_support.h"

namespace kolmar::jet::test {
namespace {

class RegionFile : public ::testing::TestWithParam<std::string> {};

TEST_P(RegionFile, TableAgreesWithItsTsvRowForRowInStoredOrder) {
    const TableData expected = regionTable(GetParam());
    Database database;
    openFile(database, regionDatabase());
    const auto actual = database.selectTable(GetParam(), "");
    const std::vector<std::vector<Value>> rows = actual->rows();

    std::vector<std::string> expectedNames;
    for (const Column& column : expected.columns) expectedNames.push_back(column.name);
    EXPECT_EQ(actual->columnNames(), expectedNames);
    ASSERT_EQ(rows.size(), expected.rows.size());
    for (std::size_t r = 0; r < expected.rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), expected.columns.size());
        for (std::size_t c = 0; c < expected.columns.size(); ++c) {
            EXPECT_TRUE(sameValue(rows[r][c], expected.rows[r][c]))
                << GetParam() << " row " << r + 1 << " column " << expected.columns[c].name << ": read "
                << show(rows[r][c]) << ", expected " << show(expected.rows[r][c]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTable, RegionFile, ::testing::ValuesIn(regionTableNames()),
                         [](const auto& info) { return info.param; });

TEST(RegionFileFacts, SortOrderIsGeneralAndTablesAreFoundWhateverTheirCase) {
    Database database;
    openFile(database, regionDatabase());
    EXPECT_EQ(database.languageId(), 1033);
    EXPECT_EQ(database.selectTable("WAYPOINTS", "")->rows().size(), 1217u);
    EXPECT_EQ(database.select("select count(*) from ilses")->rows().at(0).at(0), Value(std::int64_t{37}));
}

// A deleted row (flag 0x8000 in the page's row table) is left out; a row that moved (flag
// 0x4000) holds the row and page number of its data, which is read in its place. The copy of
// the fixture gets both on the first data page of Waypoints: its first row moves to the
// place of its second, which is marked deleted as Jet marks the target of a move.
TEST(RegionFileFacts, DeletedRowsAreLeftOutAndMovedRowsFollowed) {
    kolmar::test::TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    std::string bytes = kolmar::test::readFile(regionDatabase());
    constexpr std::size_t kPage = 4096;
    std::size_t page = 0;
    for (std::size_t p = 0; p < bytes.size() / kPage && !page; ++p) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + p * kPage);
        if (b[0] == 1 && b[1] == 1 && (b[4] | (b[5] << 8)) == 63) page = p;  // Waypoints is defined on page 63
    }
    ASSERT_NE(page, 0u);
    auto* b = reinterpret_cast<unsigned char*>(bytes.data() + page * kPage);
    const std::size_t firstRow = (b[14] | (b[15] << 8)) & 0x1FFF;
    b[15] |= 0x40;  // row 0 moved ...
    b[17] |= 0x80;  // ... to row 1, marked deleted
    b[firstRow] = 1;
    b[firstRow + 1] = static_cast<unsigned char>(page);
    b[firstRow + 2] = static_cast<unsigned char>(page >> 8);
    b[firstRow + 3] = 0;
    kolmar::test::writeFile(file, bytes);

    Database database;
    openFile(database, file);
    const std::vector<std::vector<Value>> rows = database.selectTable("Waypoints", "")->rows();
    const TableData expected = regionTable("Waypoints");
    ASSERT_EQ(rows.size(), expected.rows.size() - 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < expected.columns.size(); ++c)
            ASSERT_TRUE(sameValue(rows[r][c], expected.rows[r + 1][c])) << "row " << r + 1;
}

}  // namespace
}  // namespace kolmar::jet::test
