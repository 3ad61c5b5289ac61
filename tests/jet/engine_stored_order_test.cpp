// SPDX-License-Identifier: GPL-3.0-or-later
// Files written here and read by the database engine: a table numbered by a first column that
// rises in stored order and tables whose first column does not rise keep the stored order in
// unordered queries and in the ties of ORDER BY, and joins on the numbers find every row.

#include <gtest/gtest.h>

#include "jet/store/database.h"
#include "jet/store/dataset.h"
#include "jet/create/jet_writer.h"
#include "support/case_names.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

std::vector<std::string> texts(const std::shared_ptr<ResultData>& result, std::size_t column) {
    std::vector<std::string> values;
    for (const auto& row : result->rows()) values.push_back(std::get<std::string>(row.at(column)));
    return values;
}

struct Numbering {
    const char* name;
    std::vector<Value> numbers;  // of the rows a, b, c, d in stored order
};

void PrintTo(const Numbering& numbering, std::ostream* os) { *os << numbering.name; }

class StoredOrder : public ::testing::TestWithParam<Numbering> {};

TEST_P(StoredOrder, SurvivesTheLoadingWhateverTheNumbering) {
    const Numbering& numbering = GetParam();
    kolmar::test::TempDir dir;
    create::DatabaseWriter writer;
    create::TableContents items{"Items", {{"ID", ColumnType::Long}, {"Name", ColumnType::Text, 10}, {"Tie", ColumnType::Text, 5}}, {}, ""};
    const char* names[] = {"a", "b", "c", "d"};
    for (std::size_t i = 0; i < 4; ++i)
        items.rows.push_back({numbering.numbers[i], std::string(names[i]), std::string(i % 2 ? "X" : "x")});
    writer.addTable(items);
    // Links rows by number; a NULL number links nothing.
    create::TableContents links{"Links", {{"ItemID", ColumnType::Long}, {"Label", ColumnType::Text, 10}}, {}, ""};
    for (std::size_t i = 4; i-- > 0;) links.rows.push_back({numbering.numbers[i], "to " + std::string(names[i])});
    writer.addTable(links);
    const auto file = dir / "order.mdb";
    writer.write(file);

    Database database;
    database.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file.string() + ";");
    database.open();
    EXPECT_EQ(texts(database.select("SELECT Name FROM Items"), 0), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Ties (x and X compare equal) keep the stored order.
    EXPECT_EQ(texts(database.select("SELECT Name FROM Items ORDER BY Tie"), 0),
              (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(texts(database.selectTable("Items", "Tie"), 1), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Every link in stored order with the items of its number in stored order.
    std::vector<std::string> joined;
    for (std::size_t link = 4; link-- > 0;)
        for (std::size_t item = 0; item < 4; ++item)
            if (!std::holds_alternative<std::monostate>(numbering.numbers[link]) &&
                numbering.numbers[item] == numbering.numbers[link])
                joined.push_back(names[item]);
    EXPECT_EQ(texts(database.select("SELECT Items.Name, Links.Label FROM Links INNER JOIN Items ON Items.ID = Links.ItemID"), 0),
              joined);
}

INSTANTIATE_TEST_SUITE_P(
    Numberings, StoredOrder,
    ::testing::Values(Numbering{"Rising", {std::int64_t{1}, std::int64_t{2}, std::int64_t{5}, std::int64_t{9}}},
                      Numbering{"Falling", {std::int64_t{9}, std::int64_t{5}, std::int64_t{2}, std::int64_t{1}}},
                      Numbering{"Repeated", {std::int64_t{1}, std::int64_t{2}, std::int64_t{2}, std::int64_t{3}}},
                      Numbering{"WithNull", {std::int64_t{1}, std::int64_t{2}, Value{}, std::int64_t{4}}},
                      Numbering{"Negative", {std::int64_t{-7}, std::int64_t{-3}, std::int64_t{0}, std::int64_t{3}}}),
    kolmar::test::ByCaseName());

}  // namespace
}  // namespace kolmar::jet
