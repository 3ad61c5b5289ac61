// SPDX-License-Identifier: GPL-3.0-or-later
// Index pages stored with a shared prefix, as Access stores them: the writer stores them so on
// request, readers read them, and the changer inserts into them, splitting a full one like any
// other. Catalogs of 8 to 1 024 tables named around "keys", every index page of the file stored
// with the prefix its entries share: table keys is added (and then replaced), and every index
// of the catalog and of the permissions walks as a tree holding each row once, in order, on the
// pages its usage map lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "jet/change/table_replacement.h"
#include "jet/create/jet_writer.h"
#include "jet/format/catalog.h"
#include "jet/format/data_page.h"
#include "jet/format/page_channel.h"
#include "jet/format/table_definition.h"
#include "jet/format/table_rows.h"
#include "jet/format/usage_map.h"
#include "support/case_names.h"
#include "support/index_tree.h"
#include "support/keys_table.h"
#include "support/libmdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

using test::keyRows;
using test::keysTable;

struct Catalog {
    const char* name;
    int tables;
    std::vector<const char*> stems;  // the tables' names: a stem and a number, the stems in turn
};

void PrintTo(const Catalog& test, std::ostream* os) { *os << test.name; }

format::Bytes prefixedFile(const Catalog& catalog) {
    create::DatabaseWriter writer;
    writer.setTimestamp(0);
    writer.setSharedIndexPrefixes(true);
    for (int i = 0; i < catalog.tables; ++i) {
        const std::string stem = catalog.stems[static_cast<std::size_t>(i) % catalog.stems.size()];
        writer.addTable({stem + std::to_string(10000 + i).substr(1), {{"a", ColumnType::Long}}, {}, ""});
    }
    return writer.build();
}

// The catalog's and the permissions' indexes, each walked as a tree (prefixes allowed): every
// row once, in order, on the pages the index's usage map lists. Calls `each` with the table's
// name and the tree.
void expectSoundSystemIndexes(const format::Bytes& image,
                              const std::function<void(const std::string&, const test::IndexTree&)>& each = {}) {
    format::PageReader pages(image, "nd.mdb");
    format::PageBuffer buffer, mapPage;
    std::vector<format::FileTable> tables{format::readCatalogDefinition(pages)};
    for (const format::CatalogEntry& entry : format::catalogEntries(pages, tables.front()))
        if (entry.name == "MSysACEs")
            tables.push_back(format::readTableDefinition(pages, entry.name, entry.definitionPage(), buffer, mapPage));
    ASSERT_EQ(tables.size(), 2u);
    for (const format::FileTable& table : tables) {
        std::multiset<std::uint32_t> rows;
        format::readPlacedRows(pages, table, [&](std::uint32_t pointer, std::vector<jet::Value>&) { rows.insert(pointer); });
        for (std::size_t i = 0; i < table.indexes.size(); ++i) {
            const test::IndexTree tree = test::expectIndexOfRows(image, pages, table, i, rows, true);
            if (each) each(table.name, tree);
        }
    }
}

class PrefixedCatalogs : public ::testing::TestWithParam<Catalog> {};

TEST_P(PrefixedCatalogs, TakeKeysAndEveryIndexStaysAnOrderedTree) {
    const Catalog& catalog = GetParam();
    const format::Bytes before = prefixedFile(catalog);
    std::size_t prefixedBefore = 0;
    expectSoundSystemIndexes(before, [&](const std::string&, const test::IndexTree& tree) { prefixedBefore += tree.prefixedPages; });
    EXPECT_GT(prefixedBefore, 0u) << "the writer stored no page with a shared prefix";

    const change::ChangedFile added = change::replaceTable(before, "nd.mdb", keysTable(), keyRows({u"PRG  BAL  ", u"AB1  CD2  "}), 45000.0);
    const format::Bytes after = added.applyTo(before);
    expectSoundSystemIndexes(after);
    const change::ChangedFile replaced = change::replaceTable(after, "nd.mdb", keysTable(), keyRows({u"XYZ  UVW  "}), 45001.0);
    EXPECT_TRUE(replaced.replaced);
    const format::Bytes again = replaced.applyTo(after);
    expectSoundSystemIndexes(again);

    // libmdb reads the catalog and keys.
    kolmar::test::TempDir dir;
    const std::filesystem::path file = dir / "nd.mdb";
    kolmar::test::writeFile(file, std::string(again.begin(), again.end()));
    EXPECT_EQ(test::readWithLibmdb(file, "keys").rows, (std::vector<std::vector<jet::Value>>{{std::string("XYZ  UVW  ")}}));
    EXPECT_EQ(test::libmdbTables(file).size(), static_cast<std::size_t>(catalog.tables) + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefixedCatalogs,
    ::testing::Values(Catalog{"Eight", 8, {"kex", "kez"}}, Catalog{"SixtyFour", 64, {"kex", "kez"}},
                      Catalog{"TwoHundredAndSeven", 207, {"kex", "kez"}}, Catalog{"FourHundred", 400, {"kex", "kez"}},
                      Catalog{"FiveHundredAndTwelve", 512, {"key", "keyt"}}, Catalog{"SevenHundred", 700, {"keys", "kez"}},
                      Catalog{"ThousandAndTwentyFour", 1024, {"kex", "kez"}},
                      Catalog{"ThousandAndTwentyFourAfterKeys", 1024, {"keys"}},
                      Catalog{"ThousandAndTwentyFourBeforeKeys", 1024, {"key"}}),
    kolmar::test::ByCaseName());

// A full page stored with a shared prefix is split: the catalogs of 100 to 1 000 tables named
// around "keys" include ones whose page where keys sorts is full, and every one takes keys.
TEST(PrefixedCatalogs, AFullPageWithASharedPrefixIsSplit) {
    int split = 0;
    for (int tables = 100; tables <= 1000; tables += 25) {
        const format::Bytes before = prefixedFile({"", tables, {"kex", "kez"}});
        std::size_t leavesBefore = 0, leavesAfter = 0;
        expectSoundSystemIndexes(before, [&](const std::string&, const test::IndexTree& tree) { leavesBefore += tree.leaves.size(); });
        const format::Bytes after = change::replaceTable(before, "nd.mdb", keysTable(), keyRows({u"PRG  BAL  "}), 45000.0).applyTo(before);
        expectSoundSystemIndexes(after, [&](const std::string&, const test::IndexTree& tree) { leavesAfter += tree.leaves.size(); });
        if (leavesAfter > leavesBefore) ++split;
    }
    EXPECT_GT(split, 0) << "no full page with a shared prefix was met";
}

}  // namespace
}  // namespace kolmar::jet
