// SPDX-License-Identifier: GPL-3.0-or-later
// Changing an existing file: table keys added to the region fixture (a file of an independent
// Jet library), then replaced, read back by libmdb and by the project's reader; every other
// table reads as before, pages outside the change keep their bytes, and a second change reuses
// the pages the first one freed.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "jet/database.h"
#include "jet/format/jet_format.h"
#include "jet/reader/catalog_reader.h"
#include "jet/reader/page_reader.h"
#include "jet/reader/table_definition_reader.h"
#include "jet/reader/table_rows.h"
#include "jet/reader/usage_map_reader.h"
#include "jet/writer/index_builder.h"
#include "jet/writer/jet_writer.h"
#include "jet/writer/table_replacement.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/jet_support.h"
#include "support/index_tree.h"
#include "support/libmdb_reader.h"
#include "support/mdb_reader.h"
#include "support/region_tables.h"
#include "support/test_support.h"

namespace kolmar::jet::writer {
namespace {

using test::readWithLibmdb;

// Table keys as the run creates it: one fixed-width text column klic of 10 characters (Jet's
// char(10)), its primary key.
TableDef keysTable(const std::u16string& name = u"keys") {
    TableDef table;
    table.name = name;
    ColumnDef klic;
    klic.name = u"klic";
    klic.type = JetType::Text;
    klic.length = 20;
    klic.fixedText = true;
    klic.misc = kGeneralSortOrder;
    table.columns = {klic};
    IndexDef key;
    key.name = u"PrimaryKey";
    key.columns = {0};
    key.flags = kWrittenByJet4 | kUnique | kRequired;
    key.primaryKey = true;
    table.indexes = {key};
    return table;
}

std::vector<std::vector<Cell>> keyRows(const std::vector<std::u16string>& keys) {
    std::vector<std::vector<Cell>> rows;
    for (const std::u16string& key : keys) rows.push_back({key});
    return rows;
}

Bytes imageOf(const std::filesystem::path& file) {
    const std::string text = kolmar::test::readFile(file);
    return Bytes(text.begin(), text.end());
}

void writeImage(const std::filesystem::path& file, const Bytes& image) {
    kolmar::test::writeFile(file, std::string(image.begin(), image.end()));
}

// The klic values of table keys as libmdb and as the project's reader give them, sorted.
std::vector<std::string> libmdbKeys(const std::filesystem::path& file) {
    std::vector<std::string> keys;
    for (const auto& row : readWithLibmdb(file, "keys").rows) keys.push_back(std::get<std::string>(row.at(0)));
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<std::string> projectKeys(const std::filesystem::path& file) {
    Database database;
    jet::test::openFile(database, file.string());
    std::vector<std::string> keys;
    const auto rows = database.selectTable("keys", "klic");
    for (std::size_t r = 0; r < rows->rowCount(); ++r) keys.push_back(std::get<std::string>(rows->value(r, 0)));
    return keys;
}

// The catalog and the permissions as the project's reader finds them.
std::vector<reader::FileTable> systemTables(reader::PageReader& pages) {
    reader::PageBuffer buffer, mapPage;
    std::vector<reader::FileTable> tables{reader::readCatalogDefinition(pages)};
    for (const reader::CatalogEntry& entry : reader::catalogEntries(pages, tables.front()))
        if (entry.name == "MSysACEs")
            tables.push_back(reader::readTableDefinition(pages, entry.name, entry.definitionPage(), buffer, mapPage));
    return tables;
}

// Pages outside the change keep their bytes; the change stays within the new pages, the
// catalog, the permissions and the map of free pages.
void expectOnlyTheChangeDiffers(const Bytes& before, const Bytes& after, const ChangedFile& changed) {
    const std::set<std::uint32_t> changedPages(changed.changedPages.begin(), changed.changedPages.end());
    const std::uint32_t oldCount = static_cast<std::uint32_t>(before.size() / kPageSize);
    for (std::uint32_t page = 0; page < oldCount; ++page) {
        if (changedPages.count(page)) continue;
        EXPECT_TRUE(std::equal(before.begin() + page * kPageSize, before.begin() + (page + 1) * kPageSize,
                               after.begin() + page * kPageSize))
            << "page " << page;
    }
    for (std::uint32_t page : changedPages) {
        if (page >= oldCount || page == kGlobalUsageMapPage) continue;
        const std::uint8_t* at = before.data() + std::size_t{page} * kPageSize;
        const std::uint32_t owner = get32(at + kOwnerOffset);
        // Catalog (page 2) and permission pages, their index pages, the system usage maps, or
        // pages that were free.
        EXPECT_TRUE(page == kCatalogDefinitionPage || owner == kCatalogDefinitionPage || at[0] == kTableDefinitionPage ||
                    owner == 0 || owner < 16)
            << "page " << page << " of kind " << int(at[0]) << " owned by " << owner;
    }
}

TEST(TableReplacement, KeysAddedToTheRegionFixtureReadBackAndNothingElseChanges) {
    kolmar::test::TempDir dir;
    const std::filesystem::path original = jet::test::regionDatabase();
    const Bytes before = imageOf(original);
    const ChangedFile changed =
        replaceTable(before, "nd.mdb", keysTable(), keyRows({u"PRG  BAL  ", u"AB1  CD2  ", u"OKL  VLM  "}), 45000.0);
    EXPECT_FALSE(changed.replaced);
    const Bytes after = changed.applyTo(before);
    const std::filesystem::path file = dir / "nd.mdb";
    writeImage(file, after);

    // Column klic as Jet stores char(10): a fixed-width text of 20 bytes (UTF-16), the primary key.
    {
        reader::PageReader pages(after, "nd.mdb");
        reader::PageBuffer buffer, mapPage;
        for (const reader::CatalogEntry& entry : reader::catalogEntries(pages, reader::readCatalogDefinition(pages))) {
            if (entry.name != "keys") continue;
            const reader::FileTable keys = reader::readTableDefinition(pages, "keys", entry.definitionPage(), buffer, mapPage);
            ASSERT_EQ(keys.columns.size(), 1u);
            EXPECT_EQ(keys.columns[0].name, "klic");
            EXPECT_EQ(keys.columns[0].type, JetType::Text);
            EXPECT_TRUE(keys.columns[0].fixed);
            EXPECT_EQ(keys.columns[0].size, 20);
            ASSERT_EQ(keys.logicalIndexes.size(), 1u);
            EXPECT_TRUE(keys.logicalIndexes[0].primaryKey);
        }
    }
    const std::vector<std::string> expected{"AB1  CD2  ", "OKL  VLM  ", "PRG  BAL  "};
    EXPECT_EQ(libmdbKeys(file), expected);
    EXPECT_EQ(projectKeys(file), expected);
    for (const std::string& table : jet::test::regionTableNames())
        EXPECT_EQ(readWithLibmdb(file, table).rows, readWithLibmdb(original, table).rows) << table;

    expectOnlyTheChangeDiffers(before, after, changed);
}

TEST(TableReplacement, ASecondChangeReplacesTheTableAndReusesItsPages) {
    kolmar::test::TempDir dir;
    const Bytes region = imageOf(jet::test::regionDatabase());
    const Bytes first =
        replaceTable(region, "nd.mdb", keysTable(), keyRows({u"PRG  BAL  ", u"AB1  CD2  "}), 45000.0).applyTo(region);
    std::vector<std::u16string> many;
    for (int i = 0; i < 600; ++i) many.push_back(u"K" + std::u16string(1, u'A' + i % 26) + u"   " + std::u16string(1, u'0' + i / 100) + std::u16string(1, u'0' + i / 10 % 10) + std::u16string(1, u'0' + i % 10) + u"  ");
    const ChangedFile second = replaceTable(first, "nd.mdb", keysTable(), keyRows(many), 45001.0);
    EXPECT_TRUE(second.replaced);
    EXPECT_FALSE(second.freedPages.empty());
    const Bytes secondImage = second.applyTo(first);
    const ChangedFile third = replaceTable(secondImage, "nd.mdb", keysTable(), keyRows(many), 45002.0);
    EXPECT_EQ(third.pageCount, second.pageCount);

    const std::filesystem::path file = dir / "nd.mdb";
    writeImage(file, third.applyTo(secondImage));
    EXPECT_EQ(libmdbKeys(file).size(), many.size());
    EXPECT_EQ(projectKeys(file).size(), many.size());
    const std::vector<std::string> tables = test::libmdbTables(file);
    EXPECT_EQ(std::count(tables.begin(), tables.end(), "keys"), 1);
}

// Every index of the catalog and of the permissions lists each row once, in order, after a
// table was added to them.
TEST(TableReplacement, TheIndexesOfTheCatalogAndThePermissionsListEveryRowInOrder) {
    const Bytes region = imageOf(jet::test::regionDatabase());
    const Bytes after = replaceTable(region, "nd.mdb", keysTable(), keyRows({u"PRG  BAL  "}), 45000.0).applyTo(region);
    reader::PageReader pages(after, "nd.mdb");
    const PageFile file(after);
    reader::PageBuffer buffer, mapPage;
    const std::vector<reader::FileTable> tables = systemTables(pages);
    ASSERT_EQ(tables.size(), 2u);
    for (const reader::FileTable& table : tables) {
        for (const reader::FileIndex& index : table.indexes) {
            std::size_t entries = 0;
            for (std::uint32_t page : reader::usageMapPages(pages, index.usedPages, table.name, buffer, mapPage)) {
                if (file.page(page)[0] != kIndexLeafPage) continue;
                const std::vector<Bytes> onPage = indexPageEntries(file.page(page));
                EXPECT_TRUE(std::is_sorted(onPage.begin(), onPage.end())) << table.name << " page " << page;
                entries += onPage.size();
            }
            EXPECT_EQ(entries, table.rowCount) << table.name;
        }
    }
}

// A file the writer makes with `tables` tables whose names are `stem` and a number, so that an
// index of a system table is full where the entries of table keys go: the page is split, and
// every index of the catalog and the permissions is still a tree holding each row once.
struct FullIndex {
    const char* name;
    int tables;
    const char* stem;
    const char* table;   // MSysObjects or MSysACEs
    std::size_t index;   // of its physical indexes, the one that is full
    bool rootSplits;     // that index is one full leaf, its root
};

void PrintTo(const FullIndex& test, std::ostream* os) { *os << test.name; }

class FullIndexes : public ::testing::TestWithParam<FullIndex> {};

TEST_P(FullIndexes, TheFullPageIsSplitAndEveryIndexListsEveryRowOnceInOrder) {
    const FullIndex& scenario = GetParam();
    DatabaseWriter writer;
    writer.setTimestamp(0);
    for (int i = 0; i < scenario.tables; ++i)
        writer.addTable({scenario.stem + std::to_string(1000 + i).substr(1), {{"a", ColumnType::Long}}, {}, ""});
    const Bytes before = writer.build();
    reader::PageReader pagesBefore(before, "nd.mdb");
    reader::FileTable full;
    for (const reader::FileTable& table : systemTables(pagesBefore))
        if (table.name == scenario.table) full = table;
    ASSERT_LT(scenario.index, full.indexes.size());
    const test::IndexTree treeBefore = test::walkIndex(before, full.indexes[scenario.index].root, full.definitionPage);
    EXPECT_EQ(treeBefore.depth == 0, scenario.rootSplits) << treeBefore.leaves.size() << " leaves";

    const ChangedFile changed = replaceTable(before, "nd.mdb", keysTable(), keyRows({u"PRG  BAL  ", u"AB1  CD2  "}), 45000.0);
    const Bytes after = changed.applyTo(before);

    // Every index of both tables: a tree whose leaves hold each row once, in order, and whose
    // pages are those its usage map lists; the full one has a leaf more, its root still where
    // the definition names it.
    reader::PageReader pages(after, "nd.mdb");
    reader::PageBuffer buffer, mapPage;
    for (const reader::FileTable& table : systemTables(pages)) {
        std::multiset<std::uint32_t> rows;
        reader::readPlacedRows(pages, table, [&](std::uint32_t pointer, std::vector<jet::Value>&) { rows.insert(pointer); });
        EXPECT_EQ(rows.size(), table.rowCount) << table.name;
        for (std::size_t i = 0; i < table.indexes.size(); ++i) {
            const test::IndexTree tree = test::walkIndex(after, table.indexes[i].root, table.definitionPage);
            EXPECT_TRUE(std::adjacent_find(tree.leafEntries.begin(), tree.leafEntries.end(), std::greater_equal<>()) ==
                        tree.leafEntries.end())
                << table.name << " index " << i << " is not in ascending order";
            std::multiset<std::uint32_t> listed;
            for (const Bytes& entry : tree.leafEntries)
                listed.insert(makePointer((std::uint32_t{entry[entry.size() - 4]} << 16) | (entry[entry.size() - 3] << 8) |
                                              entry[entry.size() - 2],
                                          entry.back()));
            EXPECT_EQ(listed, rows) << table.name << " index " << i;
            const std::vector<std::uint32_t> mapped =
                reader::usageMapPages(pages, table.indexes[i].usedPages, table.name, buffer, mapPage);
            EXPECT_EQ(std::set<std::uint32_t>(tree.pages.begin(), tree.pages.end()),
                      std::set<std::uint32_t>(mapped.begin(), mapped.end()))
                << table.name << " index " << i;
            if (table.name == scenario.table && i == scenario.index) {
                EXPECT_GT(tree.leaves.size(), treeBefore.leaves.size()) << "no page was split";
                EXPECT_EQ(tree.depth, treeBefore.depth + (scenario.rootSplits ? 1 : 0));
            }
        }
    }

    // libmdb and mdb-reader read the catalog and keys.
    kolmar::test::TempDir dir;
    const std::filesystem::path file = dir / "nd.mdb";
    writeImage(file, after);
    const std::vector<std::string> keys{"AB1  CD2  ", "PRG  BAL  "};
    EXPECT_EQ(libmdbKeys(file), keys);
    EXPECT_EQ(readWithLibmdb(file, "MSysObjects").rows.size(), 14u + scenario.tables + 1);
    std::vector<std::string> read = test::rowsByMdbReader(file, "keys");
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, (std::vector<std::string>{"[\"AB1  CD2  \"]", "[\"PRG  BAL  \"]"}));
    EXPECT_EQ(test::rowsByMdbReader(file, "MSysObjects").size(), 14u + scenario.tables + 1);

    expectOnlyTheChangeDiffers(before, after, changed);

    // A second run reuses the pages of the first one's keys.
    EXPECT_EQ(replaceTable(after, "nd.mdb", keysTable(), keyRows({u"XYZ  UVW  "}), 45001.0).pageCount, changed.pageCount);
}

// A leaf holds 221 catalog rows whose names have four characters (207 tables and the 14 rows
// every file has) and 401 permission entries; "keys" sorts before the names "t000" and the
// system tables, its permissions after those of the other tables.
INSTANTIATE_TEST_SUITE_P(Cases, FullIndexes,
                         ::testing::Values(FullIndex{"ACatalogLeafAmongSeveral", 400, "t", "MSysObjects", 0, false},
                                           FullIndex{"TheCatalogsRootLeaf", 207, "t", "MSysObjects", 0, true},
                                           FullIndex{"APermissionsLeafAmongSeveral", 89, "t", "MSysACEs", 0, false},
                                           FullIndex{"ThePermissionsRootLeaf", 88, "t", "MSysACEs", 0, true}),
                         kolmar::test::ByCaseName());

// A full index page compressed with a shared prefix (here the catalog's only leaf, its prefix
// length set) is not split: the change is refused, naming the table.
TEST(TableReplacement, AFullIndexPageWithASharedPrefixIsRefusedNamingItsTable) {
    DatabaseWriter writer;
    for (int i = 0; i < 207; ++i) writer.addTable({"t" + std::to_string(1000 + i).substr(1), {{"a", ColumnType::Long}}, {}, ""});
    Bytes image = writer.build();
    const std::uint32_t root = test::indexRoots(image, kCatalogDefinitionPage).at(0);
    put16(image.data() + std::size_t{root} * kPageSize + kIndexPrefixOffset, 1);
    EXPECT_EQ(kolmar::test::errorOf([&] { replaceTable(image, "/x/nd.mdb", keysTable(), {}, 45000.0); }),
              "Cannot change the database '/x/nd.mdb': an index of its table MSysObjects cannot take the entry of keys: "
              "its page " + std::to_string(root) + " is full and compressed with a shared prefix, and such pages are not split.");
}

// A file grown beyond the 512 pages that the inline usage map of the catalog's name index
// covers (600 pages appended, none of them free): the page a split takes at the file's end
// cannot be listed in that map, and the change is refused, naming the table.
TEST(TableReplacement, AnIndexWhoseUsageMapCannotListTheNewPageIsRefused) {
    DatabaseWriter writer;
    for (int i = 0; i < 207; ++i) writer.addTable({"t" + std::to_string(1000 + i).substr(1), {{"a", ColumnType::Long}}, {}, ""});
    Bytes image = writer.build();
    image.resize(image.size() + 600 * kPageSize, 0);
    // The map of free pages (the first row of page 1, an inline map) marks no page free.
    std::uint8_t* freeMap = image.data() + kPageSize;
    const std::size_t row = get16(freeMap + kLayout.dataPageHeaderSize) & kRowOffsetMask;
    ASSERT_EQ(freeMap[row], kInlineUsageMap);
    std::fill(freeMap + row + kInlineMapBitsOffset, freeMap + kPageSize, 0);
    EXPECT_EQ(kolmar::test::errorOf([&] { replaceTable(image, "/x/nd.mdb", keysTable(), {}, 45000.0); }),
              "Cannot change the database '/x/nd.mdb': the usage map of an index of its table MSysObjects cannot hold "
              "one more page.");
}

// A table named KEYS is the run's table keys in another letter case: it is replaced and
// takes the name keys.
TEST(TableReplacement, ATableNamedInCapitalsIsReplacedAndRenamed) {
    kolmar::test::TempDir dir;
    DatabaseWriter writer;
    writer.setTimestamp(0);
    writer.addTable({"config", {{"key", ColumnType::Text, 50}, {"val", ColumnType::Text, 50}},
                     {{std::string("CycleName"), std::string("1310")}}, ""});
    writer.addTable({"KEYS", {{"klic", ColumnType::Text, 10}}, {{std::string("OLD")}}, "klic"});
    const Bytes before = writer.build();
    const ChangedFile changed = replaceTable(before, "nd.mdb", keysTable(), keyRows({u"NEW       "}), 45000.0);
    EXPECT_TRUE(changed.replaced);
    const std::filesystem::path file = dir / "nd.mdb";
    writeImage(file, changed.applyTo(before));
    EXPECT_EQ(test::libmdbTables(file), (std::vector<std::string>{"config", "keys"}));
    EXPECT_EQ(libmdbKeys(file), (std::vector<std::string>{"NEW       "}));
}

struct Refusal {
    const char* name;
    std::size_t offset;  // in page 0
    std::uint8_t value;
    const char* expected;
};

void PrintTo(const Refusal& test, std::ostream* os) { *os << test.name; }

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, AFileTheChangerDoesNotHandleIsRefusedNamingTheReason) {
    Bytes image = imageOf(jet::test::regionDatabase());
    image[GetParam().offset] = GetParam().value;
    try {
        replaceTable(image, "/x/nd.mdb", keysTable(), {}, 45000.0);
        ADD_FAILURE() << "changed";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), std::string("Cannot change the database '/x/nd.mdb': ") + GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Refusals,
                         ::testing::Values(Refusal{"Jet3", kVersionOffset, 0, "only Jet 4 (Access 2000 to 2003) files are changed."},
                                           Refusal{"Encrypted", kDatabaseKeyOffset, 1, "it is encrypted."},
                                           Refusal{"Password", 0x42, 0x55, "it is protected by a database password."}),
                         kolmar::test::ByCaseName());

}  // namespace
}  // namespace kolmar::jet::writer
