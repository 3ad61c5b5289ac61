// Reading of a real Jet 4 file: the region fixture's nd.mdb, written by an independent Jet
// library, against the TSV copies of its tables written by the same tool.

#include <gtest/gtest.h>

#include "jet/database.h"
#include "jet/jet_test_support.h"
#include "jet/region_tables.h"

namespace kolmar::jet::test {
namespace {

class RegionFile : public ::testing::TestWithParam<std::string> {};

TEST_P(RegionFile, TableAgreesWithItsTsvRowForRowInStoredOrder) {
    const TableData expected = regionTable(GetParam());
    Database database;
    openFile(database, regionDatabase());
    const auto actual = database.selectTable(GetParam(), "");

    std::vector<std::string> expectedNames;
    for (const Column& column : expected.columns) expectedNames.push_back(column.name);
    EXPECT_EQ(actual->columnNames, expectedNames);
    ASSERT_EQ(actual->rows.size(), expected.rows.size());
    for (std::size_t r = 0; r < expected.rows.size(); ++r) {
        ASSERT_EQ(actual->rows[r].size(), expected.columns.size());
        for (std::size_t c = 0; c < expected.columns.size(); ++c) {
            EXPECT_TRUE(sameValue(actual->rows[r][c], expected.rows[r][c]))
                << GetParam() << " row " << r + 1 << " column " << expected.columns[c].name << ": read "
                << show(actual->rows[r][c]) << ", expected " << show(expected.rows[r][c]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTable, RegionFile, ::testing::ValuesIn(regionTableNames()),
                         [](const auto& info) { return info.param; });

TEST(RegionFileFacts, SortOrderIsGeneralAndTablesAreFoundWhateverTheirCase) {
    Database database;
    openFile(database, regionDatabase());
    EXPECT_EQ(database.languageId(), 1033);
    EXPECT_EQ(database.selectTable("WAYPOINTS", "")->rows.size(), 1217u);
    EXPECT_EQ(database.select("select count(*) from ilses")->rows.at(0).at(0), Value(std::int64_t{37}));
}

}  // namespace
}  // namespace kolmar::jet::test
