// SPDX-License-Identifier: GPL-3.0-or-later
// Files written here with thousands of rows, which the engine reads in pieces of pages and
// whose ordered queries it fetches in parts side by side: a table read in pieces keeps its
// stored order; the rows come in the order SQLite itself gives (the same query with a limit,
// which SQLite sorts), ties in stored order, also when a text beyond ASCII turns up in one
// part only, and in joins split by the table walked first.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jet/store/database.h"
#include "jet/store/dataset.h"
#include "jet/create/jet_writer.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

constexpr int kItems = 3000;
constexpr int kMany = 60000;

class FetchInParts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        directory = new kolmar::test::TempDir;
        create::DatabaseWriter writer;
        create::TableContents items{"Items",
                            {{"ID", ColumnType::Long}, {"Name", ColumnType::Text, 20}, {"Score", ColumnType::Double}},
                            {},
                            ""};
        // Names repeat in different letter case and with hyphens; every seventh score is NULL.
        const char* names[] = {"co-op", "Coop", "COOP", "zebra", "Arger", "cop", ""};
        for (int i = 1; i <= kItems; ++i) {
            std::string name = std::string(names[(i * 5) % 7]) + std::to_string(i % 13);
            if (i == kItems - 40) name = "\xC3\x84rger";  // "Ärger", in the second half only
            const Value score = i % 7 == 0 ? Value{} : Value(static_cast<double>((i * 37) % 101) / 4.0);
            items.rows.push_back({std::int64_t{i}, name, score});
        }
        writer.addTable(items);
        create::TableContents links{"Links", {{"ItemID", ColumnType::Long}, {"Label", ColumnType::Text, 10}}, {}, ""};
        for (int i = 0; i < 2 * kItems; ++i)
            links.rows.push_back({std::int64_t{1 + (i * 7919) % kItems}, std::string(i % 3 ? "b" : "A")});
        writer.addTable(links);
        // Enough rows for several pieces of pages.
        create::TableContents many{"Many", {{"ID", ColumnType::Long}, {"Label", ColumnType::Text, 30}}, {}, ""};
        for (int i = 0; i < kMany; ++i)
            many.rows.push_back({std::int64_t{(i * 7919) % kMany}, "label of row " + std::to_string(i)});
        writer.addTable(many);
        file = new std::string((*directory / "parts.mdb").string());
        writer.write(*file);
    }
    static void TearDownTestSuite() {
        delete file;
        delete directory;
    }

    void SetUp() override {
        database.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + *file + ";");
        database.open();
    }

    std::vector<std::int64_t> ids(const std::string& sql) {
        std::vector<std::int64_t> out;
        for (const auto& row : database.select(sql)->rows()) out.push_back(std::get<std::int64_t>(row.at(0)));
        return out;
    }

    static kolmar::test::TempDir* directory;
    static std::string* file;
    Database database;
};

kolmar::test::TempDir* FetchInParts::directory = nullptr;
std::string* FetchInParts::file = nullptr;

TEST_F(FetchInParts, ATableReadInPiecesKeepsItsStoredOrder) {
    const std::vector<std::int64_t> stored = ids("SELECT ID FROM Many");
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(kMany));
    for (int i = 0; i < kMany; ++i) ASSERT_EQ(stored[static_cast<std::size_t>(i)], (i * 7919) % kMany) << "row " << i;
}

TEST_F(FetchInParts, RowsComeInTheOrderSqliteGives) {
    const std::vector<std::pair<std::string, std::string>> queries = {
        {"SELECT ID, Name FROM Items", "ORDER BY Name"},
        {"SELECT ID FROM Items", "ORDER BY Score, Name"},
        {"SELECT * FROM Items", "ORDER BY Score"},
        {"SELECT Items.ID, Links.Label FROM Links INNER JOIN Items ON Items.ID = Links.ItemID",
         "ORDER BY Items.Name, Links.Label"},
        {"SELECT Items.ID, Links.Label FROM Items INNER JOIN Links ON Items.ID = Links.ItemID",
         "ORDER BY Links.Label, Items.Score"},
        // Outer joins add rows without a row of one table: most rows of Many have no link.
        {"SELECT Many.ID, Links.Label FROM Links RIGHT JOIN Many ON Many.ID = Links.ItemID", "ORDER BY Links.Label"},
        {"SELECT Many.ID, Links.Label FROM Many LEFT JOIN Links ON Many.ID = Links.ItemID", "ORDER BY Many.Label"},
    };
    for (const auto& [select, order] : queries) {
        const std::vector<std::int64_t> engine = ids(select + " " + order);
        EXPECT_GE(engine.size(), static_cast<std::size_t>(kItems)) << select;
        EXPECT_EQ(engine, ids("SELECT TOP 100000 " + select.substr(7) + " " + order)) << select << " " << order;
    }
}

TEST_F(FetchInParts, ATextBeyondAsciiInOnePartOrdersAllRowsByTheCollation) {
    const std::vector<std::int64_t> byName = ids("SELECT ID FROM Items ORDER BY Name");
    ASSERT_EQ(byName.size(), static_cast<std::size_t>(kItems));
    EXPECT_EQ(byName, ids("SELECT TOP 100000 ID FROM Items ORDER BY Name"));
    // "Ärger" differs from the "Arger" names by its accent only and sorts among them, not after
    // every ASCII name as its bytes would.
    const auto place = std::find(byName.begin(), byName.end(), std::int64_t{kItems - 40}) - byName.begin();
    EXPECT_LT(place, kItems / 2);
}

}  // namespace
}  // namespace kolmar::jet
