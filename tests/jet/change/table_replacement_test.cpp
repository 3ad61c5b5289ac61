// SPDX-License-Identifier: GPL-3.0-or-later
// Changing an existing file: table keys added to the region fixture (a file of an independent
// Jet library), then replaced, read back by libmdb and by the project's reader; every other
// table reads as before, pages outside the change keep their bytes, and a second change reuses
// the pages the first one freed, also where the map of free pages could not hold them before.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "jet/change/table_replacement.h"
#include "jet/create/jet_writer.h"
#include "jet/format/catalog.h"
#include "jet/format/checked_bytes.h"
#include "jet/format/data_page.h"
#include "jet/format/index_pages.h"
#include "jet/format/jet_format.h"
#include "jet/format/page_channel.h"
#include "jet/format/table_definition.h"
#include "jet/format/table_rows.h"
#include "jet/format/usage_map.h"
#include "jet/store/database.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/file_images.h"
#include "support/index_tree.h"
#include "support/jet_support.h"
#include "support/keys_table.h"
#include "support/libmdb_reader.h"
#include "support/mdb_reader.h"
#include "support/region_tables.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

using test::keyRows;
using test::keysTable;
using test::projectKeys;
using test::readWithLibmdb;
using test::writeImage;

format::Bytes imageOf(const std::filesystem::path& file) {
    const std::string text = kolmar::test::readFile(file);
    return format::Bytes(text.begin(), text.end());
}

// The klic values of table keys as libmdb and as the project's reader give them, sorted.
std::vector<std::string> libmdbKeys(const std::filesystem::path& file) {
    std::vector<std::string> keys;
    for (const auto& row : readWithLibmdb(file, "keys").rows) keys.push_back(std::get<std::string>(row.at(0)));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The catalog and the permissions as the project's reader finds them.
std::vector<format::FileTable> systemTables(format::PageReader& pages) {
    format::PageBuffer buffer, mapPage;
    std::vector<format::FileTable> tables{format::readCatalogDefinition(pages)};
    for (const format::CatalogEntry& entry : format::catalogEntries(pages, tables.front()))
        if (entry.name == "MSysACEs")
            tables.push_back(format::readTableDefinition(pages, entry.name, entry.definitionPage(), buffer, mapPage));
    return tables;
}

// Each index of the catalog and of the permissions: the count of its different keys that its
// table's definition keeps (as Jet keeps it up to date) is that of the keys its leaves hold.
void expectDistinctKeysCounted(const format::Bytes& image) {
    format::PageReader pages(image, "nd.mdb");
    for (const format::FileTable& table : systemTables(pages)) {
        const std::uint8_t* definition = image.data() + std::size_t{table.definitionPage} * format::kPageSize;
        for (std::size_t i = 0; i < table.indexes.size(); ++i) {
            const test::IndexTree tree = test::walkIndex(image, table.storage.indexes[i].root, table.definitionPage);
            std::set<format::Bytes> keys;
            for (const format::Bytes& entry : tree.leafEntries) keys.insert(format::Bytes(entry.begin(), entry.end() - 4));
            EXPECT_EQ(format::get32(definition + format::kJet4Layout.definitionBlockSize + format::kJet4Layout.realIndexCountsSize * i +
                            format::kJet4Layout.realIndexDistinctKeysOffset),
                      keys.size())
                << table.name << " index " << i;
        }
    }
}

// Pages outside the change keep their bytes; the change stays within the new pages, the
// catalog, the permissions and the map of free pages.
void expectOnlyTheChangeDiffers(const format::Bytes& before, const format::Bytes& after, const change::ChangedFile& changed) {
    const std::set<std::uint32_t> changedPages(changed.changedPages.begin(), changed.changedPages.end());
    const std::uint32_t oldCount = static_cast<std::uint32_t>(before.size() / format::kPageSize);
    for (std::uint32_t page = 0; page < oldCount; ++page) {
        if (changedPages.count(page)) continue;
        EXPECT_TRUE(std::equal(before.begin() + page * format::kPageSize, before.begin() + (page + 1) * format::kPageSize,
                               after.begin() + page * format::kPageSize))
            << "page " << page;
    }
    for (std::uint32_t page : changedPages) {
        if (page >= oldCount || page == format::kGlobalUsageMapPage) continue;
        const std::uint8_t* at = before.data() + std::size_t{page} * format::kPageSize;
        const std::uint32_t owner = format::get32(at + format::kOwnerOffset);
        // Catalog (page 2) and permission pages, their index pages, the system usage maps, or
        // pages that were free.
        EXPECT_TRUE(page == format::kCatalogDefinitionPage || owner == format::kCatalogDefinitionPage || at[0] == format::kTableDefinitionPage ||
                    owner == 0 || owner < 16)
            << "page " << page << " of kind " << int(at[0]) << " owned by " << owner;
    }
}

TEST(TableReplacement, KeysAddedToTheRegionFixtureReadBackAndNothingElseChanges) {
    kolmar::test::TempDir dir;
    const std::filesystem::path original = jet::test::regionDatabase();
    const format::Bytes before = imageOf(original);
    const change::ChangedFile changed =
        change::replaceTable(before, "nd.mdb", keysTable(), keyRows({u"PRG  BAL  ", u"AB1  CD2  ", u"OKL  VLM  "}), 45000.0);
    EXPECT_FALSE(changed.replaced);
    const format::Bytes after = changed.applyTo(before);
    const std::filesystem::path file = dir / "nd.mdb";
    writeImage(file, after);

    // Column klic as Jet stores char(10): a fixed-width text of 20 bytes (UTF-16), the primary key.
    {
        format::PageReader pages(after, "nd.mdb");
        format::PageBuffer buffer, mapPage;
        for (const format::CatalogEntry& entry : format::catalogEntries(pages, format::readCatalogDefinition(pages))) {
            if (entry.name != "keys") continue;
            const format::FileTable keys = format::readTableDefinition(pages, "keys", entry.definitionPage(), buffer, mapPage);
            ASSERT_EQ(keys.columns.size(), 1u);
            EXPECT_EQ(keys.columns[0].name, "klic");
            EXPECT_EQ(keys.columns[0].type, format::JetType::Text);
            EXPECT_TRUE(keys.columns[0].fixed);
            EXPECT_EQ(keys.columns[0].length, 20);
            ASSERT_EQ(keys.indexListing, (std::vector<int>{0}));
            EXPECT_TRUE(keys.indexes[0].primaryKey);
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
    const format::Bytes region = imageOf(jet::test::regionDatabase());
    const format::Bytes first =
        change::replaceTable(region, "nd.mdb", keysTable(), keyRows({u"PRG  BAL  ", u"AB1  CD2  "}), 45000.0).applyTo(region);
    std::vector<std::u16string> many;
    for (int i = 0; i < 600; ++i) many.push_back(u"K" + std::u16string(1, u'A' + i % 26) + u"   " + std::u16string(1, u'0' + i / 100) + std::u16string(1, u'0' + i / 10 % 10) + std::u16string(1, u'0' + i % 10) + u"  ");
    const change::ChangedFile second = change::replaceTable(first, "nd.mdb", keysTable(), keyRows(many), 45001.0);
    EXPECT_TRUE(second.replaced);
    EXPECT_FALSE(second.freedPages.empty());
    const format::Bytes secondImage = second.applyTo(first);
    const change::ChangedFile third = change::replaceTable(secondImage, "nd.mdb", keysTable(), keyRows(many), 45002.0);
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
    const format::Bytes region = imageOf(jet::test::regionDatabase());
    const format::Bytes after = change::replaceTable(region, "nd.mdb", keysTable(), keyRows({u"PRG  BAL  "}), 45000.0).applyTo(region);
    format::PageReader pages(after, "nd.mdb");
    const format::PageFile file(after);
    format::PageBuffer buffer, mapPage;
    const std::vector<format::FileTable> tables = systemTables(pages);
    ASSERT_EQ(tables.size(), 2u);
    for (const format::FileTable& table : tables) {
        for (const format::TableStorage::Index& index : table.storage.indexes) {
            std::size_t entries = 0;
            for (std::uint32_t page : format::usageMapPages(pages, index.usedPages, table.name, buffer, mapPage)) {
                if (file.page(page)[0] != format::kIndexLeafPage) continue;
                const std::vector<format::Bytes> onPage = format::indexPageEntries(file.page(page));
                EXPECT_TRUE(std::is_sorted(onPage.begin(), onPage.end())) << table.name << " page " << page;
                entries += onPage.size();
            }
            EXPECT_EQ(entries, table.storage.rowCount) << table.name;
        }
    }
}

// The region fixture's definitions of the catalog and the permissions count the different
// keys of each index; keys added counts one more in each index of the catalog and in that of
// the permissions (one object more), and keys replaced none.
TEST(TableReplacement, TheCountsOfDifferentKeysOfTheSystemIndexesStayTrue) {
    const format::Bytes region = imageOf(jet::test::regionDatabase());
    expectDistinctKeysCounted(region);
    const format::Bytes added = change::replaceTable(region, "nd.mdb", keysTable(), keyRows({u"PRG  BAL  "}), 45000.0).applyTo(region);
    expectDistinctKeysCounted(added);
    expectDistinctKeysCounted(change::replaceTable(added, "nd.mdb", keysTable(), keyRows({u"AB1  CD2  "}), 45001.0).applyTo(added));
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
    // Pages appended, none of them free, so that the pages the split takes lie beyond the
    // 512 pages of the window of the index's inline usage map, which becomes a reference map.
    std::size_t appendedPages = 0;
};

void PrintTo(const FullIndex& test, std::ostream* os) { *os << test.name; }

class FullIndexes : public ::testing::TestWithParam<FullIndex> {};

TEST_P(FullIndexes, TheFullPageIsSplitAndEveryIndexListsEveryRowOnceInOrder) {
    const FullIndex& scenario = GetParam();
    create::DatabaseWriter writer;
    writer.setTimestamp(0);
    for (int i = 0; i < scenario.tables; ++i)
        writer.addTable({scenario.stem + std::to_string(1000 + i).substr(1), {{"a", ColumnType::Long}}, {}, ""});
    format::Bytes before = writer.build();
    if (scenario.appendedPages > 0) {
        before.resize(before.size() + scenario.appendedPages * format::kPageSize, 0);
        // The map of free pages (the first row of page 1, an inline map) marks no page free.
        std::uint8_t* freeMap = before.data() + format::kPageSize;
        const std::size_t row = format::get16(freeMap + format::kLayout.dataPageHeaderSize) & format::kRowOffsetMask;
        ASSERT_EQ(freeMap[row], format::kInlineUsageMap);
        std::fill(freeMap + row + format::kInlineMapBitsOffset, freeMap + format::kPageSize, 0);
    }
    format::PageReader pagesBefore(before, "nd.mdb");
    format::FileTable full;
    for (const format::FileTable& table : systemTables(pagesBefore))
        if (table.name == scenario.table) full = table;
    ASSERT_LT(scenario.index, full.indexes.size());
    const test::IndexTree treeBefore = test::walkIndex(before, full.storage.indexes[scenario.index].root, full.definitionPage);
    EXPECT_EQ(treeBefore.depth == 0, scenario.rootSplits) << treeBefore.leaves.size() << " leaves";

    const change::ChangedFile changed = change::replaceTable(before, "nd.mdb", keysTable(), keyRows({u"PRG  BAL  ", u"AB1  CD2  "}), 45000.0);
    const format::Bytes after = changed.applyTo(before);

    // Every index of both tables: a tree whose leaves hold each row once, in order, and whose
    // pages are those its usage map lists; the full one has a leaf more, its root still where
    // the definition names it.
    format::PageReader pages(after, "nd.mdb");
    format::PageBuffer buffer, mapPage;
    for (const format::FileTable& table : systemTables(pages)) {
        std::multiset<std::uint32_t> rows;
        format::readPlacedRows(pages, table, [&](std::uint32_t pointer, std::vector<jet::Value>&) { rows.insert(pointer); });
        EXPECT_EQ(rows.size(), table.storage.rowCount) << table.name;
        for (std::size_t i = 0; i < table.indexes.size(); ++i) {
            const test::IndexTree tree = test::expectIndexOfRows(after, pages, table, i, rows);
            if (table.name == scenario.table && i == scenario.index) {
                EXPECT_GT(tree.leaves.size(), treeBefore.leaves.size()) << "no page was split";
                EXPECT_EQ(tree.depth, treeBefore.depth + (scenario.rootSplits ? 1 : 0));
                const format::RowPlace map = format::rowAt(pages, table.storage.indexes[i].usedPages, buffer, "a usage map");
                EXPECT_EQ(buffer[map.start], scenario.appendedPages > 0 ? format::kReferenceUsageMap : format::kInlineUsageMap);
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
    if (test::mdbReaderRuns()) {
        std::vector<std::string> read = test::rowsByMdbReader(file, "keys");
        std::sort(read.begin(), read.end());
        EXPECT_EQ(read, (std::vector<std::string>{"[\"AB1  CD2  \"]", "[\"PRG  BAL  \"]"}));
        EXPECT_EQ(test::rowsByMdbReader(file, "MSysObjects").size(), 14u + scenario.tables + 1);
    }

    expectOnlyTheChangeDiffers(before, after, changed);
    expectDistinctKeysCounted(after);

    // A second run reuses the pages of the first one's keys.
    EXPECT_EQ(change::replaceTable(after, "nd.mdb", keysTable(), keyRows({u"XYZ  UVW  "}), 45001.0).pageCount, changed.pageCount);
}

// A leaf holds 221 catalog rows whose names have four characters (207 tables and the 14 rows
// every file has) and 401 permission entries; "keys" sorts before the names "t000" and the
// system tables, its permissions after those of the other tables.
INSTANTIATE_TEST_SUITE_P(Cases, FullIndexes,
                         ::testing::Values(FullIndex{"ACatalogLeafAmongSeveral", 400, "t", "MSysObjects", 0, false},
                                           FullIndex{"TheCatalogsRootLeaf", 207, "t", "MSysObjects", 0, true},
                                           FullIndex{"APermissionsLeafAmongSeveral", 89, "t", "MSysACEs", 0, false},
                                           FullIndex{"ThePermissionsRootLeaf", 88, "t", "MSysACEs", 0, true},
                                           FullIndex{"TheCatalogsRootLeafInAFileBeyondItsIndexMap", 207, "t", "MSysObjects", 0,
                                                     true, 600}),
                         kolmar::test::ByCaseName());

// A table named KEYS is the run's table keys in another letter case: it is replaced and
// takes the name keys.
TEST(TableReplacement, ATableNamedInCapitalsIsReplacedAndRenamed) {
    kolmar::test::TempDir dir;
    create::DatabaseWriter writer;
    writer.setTimestamp(0);
    writer.addTable({"config", {{"key", ColumnType::Text, 50}, {"val", ColumnType::Text, 50}},
                     {{std::string("CycleName"), std::string("1310")}}, ""});
    writer.addTable({"KEYS", {{"klic", ColumnType::Text, 10}}, {{std::string("OLD")}}, "klic"});
    const format::Bytes before = writer.build();
    const change::ChangedFile changed = change::replaceTable(before, "nd.mdb", keysTable(), keyRows({u"NEW       "}), 45000.0);
    EXPECT_TRUE(changed.replaced);
    const std::filesystem::path file = dir / "nd.mdb";
    writeImage(file, changed.applyTo(before));
    EXPECT_EQ(test::libmdbTables(file), (std::vector<std::string>{"config", "keys"}));
    EXPECT_EQ(libmdbKeys(file), (std::vector<std::string>{"NEW       "}));
}

// A catalog row that moved to another page (its place holding the row pointer to where it
// lives, as Jet leaves a row that outgrew its page) is changed where it lives: the replaced
// table's row there gets its new name and the time of the change, and the page it moved from
// keeps its bytes.
TEST(TableReplacement, AMovedCatalogRowIsChangedWhereItLives) {
    create::DatabaseWriter writer;
    writer.setTimestamp(0);
    writer.addTable({"config", {{"key", ColumnType::Text, 50}}, {{std::string("CycleName")}}, ""});
    writer.addTable({"KEYS", {{"klic", ColumnType::Text, 10}}, {{std::string("OLD")}}, "klic"});
    const format::Bytes built = writer.build();
    std::uint32_t from = 0;
    {
        format::PageReader pages(built, "nd.mdb");
        for (const format::CatalogEntry& entry : format::catalogEntries(pages, format::readCatalogDefinition(pages)))
            if (entry.name == "KEYS") from = entry.pointer;
    }
    ASSERT_NE(from, 0u);
    // The row moves to a page of the catalog appended to the file, marked deleted there as the
    // target of a moved row is.
    format::PageFile file(built);
    format::RowPlace place;
    ASSERT_TRUE(format::findRow(format::kLayout, std::as_const(file).page(format::pointerPage(from)), format::pointerRow(from), place));
    const format::Page& source = std::as_const(file).page(format::pointerPage(from));
    const format::Bytes row(source.begin() + static_cast<std::ptrdiff_t>(place.start), source.begin() + static_cast<std::ptrdiff_t>(place.end));
    const std::uint32_t target = file.allocate();
    format::startDataPage(file.page(target), format::kCatalogDefinitionPage);
    const std::optional<format::RowPointer> moved = format::addRowToPage(file, target, row);
    ASSERT_TRUE(moved.has_value());
    format::markRowDeleted(file.page(target), moved->row);
    format::Page& page = file.page(format::pointerPage(from));
    format::put32(page.data() + place.start, moved->encoded());
    std::uint8_t* entry = page.data() + format::kLayout.dataPageHeaderSize + 2 * std::size_t{format::pointerRow(from)};
    format::put16(entry, format::get16(entry) | format::kOverflowRow);
    const format::Bytes before = file.bytes();

    const format::Bytes after = change::replaceTable(before, "nd.mdb", keysTable(), keyRows({u"NEW       "}), 45000.0).applyTo(before);
    const std::size_t movedFrom = std::size_t{format::pointerPage(from)} * format::kPageSize;
    EXPECT_TRUE(std::equal(before.begin() + static_cast<std::ptrdiff_t>(movedFrom),
                           before.begin() + static_cast<std::ptrdiff_t>(movedFrom + format::kPageSize),
                           after.begin() + static_cast<std::ptrdiff_t>(movedFrom)));
    format::PageReader pages(after, "nd.mdb");
    std::vector<std::pair<std::string, double>> rows;
    format::readPlacedRows(pages, format::readCatalogDefinition(pages), [&](std::uint32_t pointer, std::vector<Value>& values) {
        if (pointer == from)
            rows.emplace_back(std::get<std::string>(values[format::kCatalogName]), std::get<double>(values[format::kCatalogDateUpdate]));
    });
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, double>>{{"keys", 45000.0}}));
    kolmar::test::TempDir dir;
    writeImage(dir / "nd.mdb", after);
    EXPECT_EQ(projectKeys(dir / "nd.mdb"), (std::vector<std::string>{"NEW       "}));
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
    format::Bytes image = imageOf(jet::test::regionDatabase());
    image[GetParam().offset] = GetParam().value;
    try {
        change::replaceTable(image, "/x/nd.mdb", keysTable(), {}, 45000.0);
        ADD_FAILURE() << "changed";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), std::string("Cannot change the database '/x/nd.mdb': ") + GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Refusals,
                         ::testing::Values(Refusal{"Jet3", format::kVersionOffset, 0, "only Jet 4 (Access 2000 to 2003) files are changed."},
                                           Refusal{"Encrypted", format::kDatabaseKeyOffset, 1, "it is encrypted."},
                                           Refusal{"Password", 0x42, 0x55, "it is protected by a database password."}),
                         kolmar::test::ByCaseName());


// The catalog's index of names sorts them in the order its column Name gives (the language of
// the sort order and its version, in the column's entry of the catalog's definition). The keys
// of a new name are written in the General order of Access 2000 to 2003 (0x0409, version 0)
// alone: a catalog that sorts in another order is refused, as its index would list the new
// name out of order.
struct CatalogSortOrder {
    const char* name;
    std::uint16_t sortOrder;
    std::uint8_t version;
};

void PrintTo(const CatalogSortOrder& test, std::ostream* os) { *os << test.name; }

class CatalogSortOrders : public ::testing::TestWithParam<CatalogSortOrder> {};

TEST_P(CatalogSortOrders, ACatalogThatSortsNamesInAnotherOrderThanGeneralIsRefused) {
    format::Bytes image = imageOf(jet::test::regionDatabase());
    std::uint8_t* definition = image.data() + std::size_t{format::kCatalogDefinitionPage} * format::kPageSize;
    const std::size_t columns = format::get16(definition + format::kJet4Layout.columnCountOffset);
    const std::size_t indexes = format::get32(definition + format::kJet4Layout.realIndexCountOffset);
    std::uint8_t* name = nullptr;
    for (std::size_t i = 0; i < columns; ++i) {
        std::uint8_t* entry = definition + format::kJet4Layout.definitionBlockSize + format::kJet4Layout.realIndexCountsSize * indexes +
                              format::kJet4Layout.columnEntrySize * i;
        if (format::get16(entry + format::kJet4Layout.columnNumberOffset) == 2) name = entry;
    }
    ASSERT_NE(name, nullptr) << "the catalog has no column Name";
    ASSERT_EQ(format::get16(name + format::kJet4Layout.columnSortOrderOffset), format::kGeneralSortOrder);
    ASSERT_EQ(name[format::kJet4Layout.columnSortOrderVersionOffset], 0);
    format::put16(name + format::kJet4Layout.columnSortOrderOffset, GetParam().sortOrder);
    name[format::kJet4Layout.columnSortOrderVersionOffset] = GetParam().version;
    EXPECT_EQ(kolmar::test::errorOf([&] { change::replaceTable(image, "/x/nd.mdb", keysTable(), {}, 45000.0); }),
              "Cannot change the database '/x/nd.mdb': its catalog sorts the names of objects in an order other than "
              "General (sort order " + std::to_string(GetParam().sortOrder) + ", version " +
                  std::to_string(GetParam().version) + "), in which the changer cannot place a new name.");
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogSortOrders,
                         ::testing::Values(CatalogSortOrder{"Czech", 0x0405, 0}, CatalogSortOrder{"Hungarian", 0x040E, 0},
                                           CatalogSortOrder{"GeneralOfAccess2010", 0x0409, 1}),
                         kolmar::test::ByCaseName());

// The map of free pages on page 1 in the forms a file may hold it where it cannot hold the pages
// that the replacement of table keys frees: every freed page is marked free all the same,
// every page in use is not, and a second replacement takes the freed pages.

// Pages 0 to 2, and the pages every table names: its definition, its usage maps (the pages
// holding them and their bitmap pages) and the pages they list; and the bitmap pages of the map
// of free pages.
std::set<std::uint32_t> pagesInUse(const format::Bytes& image) {
    format::PageReader pages(image, "nd.mdb");
    format::PageBuffer buffer, mapPage;
    std::set<std::uint32_t> used{format::kDatabaseDefinitionPage, format::kGlobalUsageMapPage, format::kCatalogDefinitionPage};
    const auto addMap = [&](std::uint32_t pointer, bool listed) {
        used.insert(format::pointerPage(pointer));
        const format::RowPlace place = format::rowAt(pages, pointer, buffer, "a usage map");
        if (buffer[place.start] == format::kReferenceUsageMap)
            for (std::size_t at = place.start + format::kReferenceMapPagesOffset; at + format::kReferenceMapEntrySize <= place.end;
                 at += format::kReferenceMapEntrySize)
                if (const std::uint32_t bitmap = format::u32(buffer, at)) used.insert(bitmap);
        if (listed)
            for (std::uint32_t page : format::usageMapPages(pages, pointer, "a usage map", buffer, mapPage)) used.insert(page);
    };
    addMap(format::makePointer(format::kGlobalUsageMapPage, 0), false);
    const format::FileTable catalog = format::readCatalogDefinition(pages);
    std::vector<format::FileTable> tables{catalog};
    for (const format::CatalogEntry& entry : format::catalogEntries(pages, catalog))
        if (entry.isTable() && entry.definitionPage() != format::kCatalogDefinitionPage)
            tables.push_back(format::readTableDefinition(pages, entry.name, entry.definitionPage(), buffer, mapPage));
    for (const format::FileTable& table : tables) {
        used.insert(table.definitionPages.begin(), table.definitionPages.end());
        addMap(table.storage.usedPages, true);
        addMap(table.storage.freePages, true);
        for (const format::TableStorage::Index& index : table.storage.indexes) addMap(index.usedPages, true);
        for (const format::TableStorage::LongColumn& column : table.storage.longColumns) {
            addMap(column.usedPages, true);
            addMap(column.freePages, true);
        }
    }
    return used;
}

std::vector<std::u16string> manyKeys(int count) {
    std::vector<std::u16string> keys;
    for (int i = 0; i < count; ++i) {
        const std::string key = "K" + std::to_string(100000 + i);
        keys.push_back(std::u16string(key.begin(), key.end()) + std::u16string(10 - key.size(), u' '));
    }
    return keys;
}

// A file of the writer with table keys of 400 rows (7 pages) and table Notes; with `fillerRows`,
// table Filler before or after keys (as `keysFirst` says), one memo value per two pages, so that
// the file outgrows a map's window of 512 pages.
format::Bytes writtenFile(bool keysFirst, int fillerRows) {
    create::DatabaseWriter writer;
    writer.setTimestamp(0);
    std::vector<std::vector<Value>> keyRows;
    for (const std::u16string& key : manyKeys(400)) keyRows.push_back({std::string(key.begin(), key.end())});
    const create::TableContents keys{"keys", {{"klic", ColumnType::Text, 10}}, keyRows, "klic"};
    std::vector<std::vector<Value>> bodies;
    for (int i = 0; i < fillerRows; ++i) bodies.push_back({std::int64_t{i}, std::string(3000, static_cast<char>('a' + i % 26))});
    const create::TableContents filler{"Filler", {{"ID", ColumnType::Long}, {"Body", ColumnType::Memo}}, bodies, "ID"};
    if (keysFirst) writer.addTable(keys);
    if (fillerRows > 0) writer.addTable(filler);
    if (!keysFirst) writer.addTable(keys);
    writer.addTable({"Notes", {{"ID", ColumnType::Long}, {"Body", ColumnType::Memo}}, {{std::int64_t{1}, std::string("note")}}, ""});
    return writer.build();
}

// The map row of page 1 (the first row, up to the end of the page).
std::uint8_t* freeMapRow(format::Bytes& image) {
    std::uint8_t* page = image.data() + std::size_t{format::kGlobalUsageMapPage} * format::kPageSize;
    return page + (format::get16(page + format::kLayout.dataPageHeaderSize) & format::kRowOffsetMask);
}

std::uint8_t freeMapKind(format::Bytes image) { return *freeMapRow(image); }

// Page 1 given an inline map whose window starts at `start`, the pages from the end of the
// file on marked free, as the writer marks them.
format::Bytes withWindowAt(format::Bytes image, std::uint32_t start) {
    std::uint8_t* row = freeMapRow(image);
    std::fill(row + format::kInlineMapBitsOffset, row + format::kUsageMapRowSize, 0);
    format::put32(row + format::kInlineMapStartOffset, start);
    const auto end = static_cast<std::uint32_t>(image.size() / format::kPageSize);
    for (std::uint32_t page = std::max(start, end); page < start + format::kInlineMapPages; ++page)
        row[format::kInlineMapBitsOffset + (page - start) / 8] |= static_cast<std::uint8_t>(1u << ((page - start) % 8));
    return image;
}

// Page 1 given a reference map without any bitmap page: every page in use.
format::Bytes withReferenceMapWithoutBitmapPages(format::Bytes image) {
    std::uint8_t* row = freeMapRow(image);
    row[0] = format::kReferenceUsageMap;
    std::fill(row + format::kReferenceMapPagesOffset, row + format::kUsageMapRowSize, 0);
    return image;
}

struct MapCase {
    const char* name;
    format::Bytes (*make)();
    std::uint8_t kindAfter;  // of the map of free pages after the change
};

void PrintTo(const MapCase& test, std::ostream* os) { *os << test.name; }

class FreedPagesInTheMapOfFreePages : public ::testing::TestWithParam<MapCase> {};

// Checks the map of `file` against the pages in use: each of them is in use, each of `freed`
// that is not in use is free.
void expectMapMatchesPagesInUse(const format::Bytes& file, const std::vector<std::uint32_t>& freed) {
    const std::set<std::uint32_t> used = pagesInUse(file);
    format::PageFile pages(file);
    const format::FreePageMap map(pages, "nd.mdb");
    for (std::uint32_t page : used) EXPECT_FALSE(map.isFree(page)) << "page " << page << " is in use";
    for (std::uint32_t page : freed)
        if (!used.count(page)) {
            EXPECT_TRUE(map.isFree(page)) << "freed page " << page;
        }
}

TEST_P(FreedPagesInTheMapOfFreePages, AreMarkedFreeAndReusedAndEveryTableReadsBack) {
    const format::Bytes before = GetParam().make();
    const auto oldEnd = static_cast<std::uint32_t>(before.size() / format::kPageSize);
    std::set<std::uint32_t> freeBefore;
    {
        format::PageFile pages(before);
        const std::vector<std::uint32_t> free = format::FreePageMap(pages, "nd.mdb").freePages(oldEnd);
        freeBefore.insert(free.begin(), free.end());
    }
    const std::vector<std::u16string> few{u"AB1  CD2  ", u"OKL  VLM  ", u"PRG  BAL  "};
    const change::ChangedFile first = change::replaceTable(before, "nd.mdb", keysTable(), keyRows(few), 45000.0);
    ASSERT_TRUE(first.replaced);
    ASSERT_GE(first.freedPages.size(), 5u);
    {
        format::PageFile pages(before);
        format::FreePageMap map(pages, "nd.mdb");
        ASSERT_FALSE(std::all_of(first.freedPages.begin(), first.freedPages.end(), [&](std::uint32_t page) { return map.markFree(page); }))
            << "the map held every freed page as it was";
    }
    const format::Bytes after = first.applyTo(before);
    EXPECT_EQ(freeMapKind(after), GetParam().kindAfter);
    std::vector<std::uint32_t> freed = first.freedPages;
    freed.insert(freed.end(), freeBefore.begin(), freeBefore.end());
    expectMapMatchesPagesInUse(after, freed);

    // The change stays within page 1, the freed and free pages (the new bitmap pages among
    // them), the definition of keys and the catalog's data pages.
    const std::set<std::uint32_t> freedSet(first.freedPages.begin(), first.freedPages.end());
    for (std::uint32_t page : first.changedPages) {
        if (page >= oldEnd || page == format::kGlobalUsageMapPage || freedSet.count(page) || freeBefore.count(page)) continue;
        const std::uint8_t* at = before.data() + std::size_t{page} * format::kPageSize;
        EXPECT_TRUE(at[0] == format::kTableDefinitionPage || (at[0] == format::kDataPage && format::get32(at + format::kOwnerOffset) == format::kCatalogDefinitionPage))
            << "page " << page << " of kind " << int(at[0]);
    }

    kolmar::test::TempDir dir;
    const std::filesystem::path file = dir / "nd.mdb";
    const std::filesystem::path original = dir / "before.mdb";
    writeImage(file, after);
    writeImage(original, before);
    const std::vector<std::string> expected{"AB1  CD2  ", "OKL  VLM  ", "PRG  BAL  "};
    EXPECT_EQ(libmdbKeys(file), expected);
    EXPECT_EQ(projectKeys(file), expected);
    const bool mdbReader = test::mdbReaderRuns();
    if (mdbReader) {
        std::vector<std::string> keysRows = test::rowsByMdbReader(file, "keys");
        std::sort(keysRows.begin(), keysRows.end());
        EXPECT_EQ(keysRows, (std::vector<std::string>{"[\"AB1  CD2  \"]", "[\"OKL  VLM  \"]", "[\"PRG  BAL  \"]"}));
    }
    Database changedDatabase, oldDatabase;
    jet::test::openFile(changedDatabase, file.string());
    jet::test::openFile(oldDatabase, original.string());
    for (const std::string& table : test::libmdbTables(original)) {
        if (table == "keys") continue;
        EXPECT_EQ(readWithLibmdb(file, table).rows, readWithLibmdb(original, table).rows) << table;
        if (mdbReader) {
            EXPECT_EQ(test::rowsByMdbReader(file, table), test::rowsByMdbReader(original, table)) << table;
        }
        EXPECT_EQ(changedDatabase.selectTable(table, "*")->rows(), oldDatabase.selectTable(table, "*")->rows()) << table;
    }

    // A second replacement takes its pages from the freed ones: the file does not grow.
    const change::ChangedFile second = change::replaceTable(after, "nd.mdb", keysTable(), keyRows(few), 45001.0);
    EXPECT_EQ(second.pageCount, first.pageCount);
    const format::Bytes again = second.applyTo(after);
    expectMapMatchesPagesInUse(again, freed);
    writeImage(file, again);
    EXPECT_EQ(libmdbKeys(file), expected);
    if (mdbReader) {
        EXPECT_EQ(test::rowsByMdbReader(file, "keys").size(), expected.size());
    }

    // A third one with more keys than the first table held appends pages: they are in use.
    const std::vector<std::u16string> more = manyKeys(1000);
    const change::ChangedFile third = change::replaceTable(again, "nd.mdb", keysTable(), keyRows(more), 45002.0);
    EXPECT_GT(third.pageCount, second.pageCount);
    const format::Bytes grown = third.applyTo(again);
    expectMapMatchesPagesInUse(grown, {});
    writeImage(file, grown);
    EXPECT_EQ(libmdbKeys(file).size(), more.size());
    if (mdbReader) {
        EXPECT_EQ(test::rowsByMdbReader(file, "keys").size(), more.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreedPagesInTheMapOfFreePages,
    ::testing::Values(
        // The window lies past the end of the file: it moves back to the freed pages.
        MapCase{"InlineWindowAfterTheFreedPages",
                [] {
                    const format::Bytes file = writtenFile(true, 0);
                    return withWindowAt(file, static_cast<std::uint32_t>(file.size() / format::kPageSize) / 8 * 8 + 8);
                },
                format::kInlineUsageMap},
        // The window ends before table keys at the end of the file: it moves on to the freed pages.
        MapCase{"InlineWindowBeforeTheFreedPages", [] { return withWindowAt(writtenFile(false, 260), 0); }, format::kInlineUsageMap},
        // Table keys lies before the window, which reaches the end of the file 520 pages on: the
        // map becomes a reference map.
        MapCase{"InlineWindowTooShortForTheFreedPagesAndTheFilesEnd", [] { return writtenFile(true, 260); },
                format::kReferenceUsageMap},
        // A reference map without a bitmap page for the stretch of table keys: it gains one.
        MapCase{"ReferenceMapWithoutBitmapPage", [] { return withReferenceMapWithoutBitmapPages(writtenFile(true, 0)); },
                format::kReferenceUsageMap}),
    kolmar::test::ByCaseName());

// A reference map whose entry for a stretch names a page that is not a bitmap page is damaged
// or of a layout the changer does not know: the change is refused. Where that page is one of
// another object (the catalog's definition), the file is damaged: the page belongs to two.
struct NoBitmapPage {
    const char* name;
    bool appendedPage;  // the entry names a page appended to the file, of no object, else page 2
    const char* expected;
};

void PrintTo(const NoBitmapPage& test, std::ostream* os) { *os << test.name; }

class MapsOfFreePagesNamingNoBitmapPage : public ::testing::TestWithParam<NoBitmapPage> {};

TEST_P(MapsOfFreePagesNamingNoBitmapPage, AreRefused) {
    format::Bytes image = withReferenceMapWithoutBitmapPages(writtenFile(true, 0));
    const auto named = static_cast<std::uint32_t>(image.size() / format::kPageSize);
    if (GetParam().appendedPage) image.resize(image.size() + format::kPageSize, 0);
    format::put32(freeMapRow(image) + format::kReferenceMapPagesOffset, GetParam().appendedPage ? named : format::kCatalogDefinitionPage);
    EXPECT_EQ(kolmar::test::errorOf([&] { change::replaceTable(image, "/x/nd.mdb", keysTable(), {}, 45000.0); }),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapsOfFreePagesNamingNoBitmapPage,
    ::testing::Values(
        NoBitmapPage{"APageOfNoObject", true,
                     "Cannot change the database '/x/nd.mdb': its map of free pages (page 1) takes page 28 for the "
                     "bitmap page of pages 0 on, which it is not."},
        NoBitmapPage{"APageOfAnotherObject", false,
                     "The database file '/x/nd.mdb' is damaged: page 2 belongs to the file itself and to table "
                     "MSysObjects; let Microsoft Access compact and repair it, or keep it unchanged with kolmar-cli "
                     "--keep-database."}),
    kolmar::test::ByCaseName());

}  // namespace
}  // namespace kolmar::jet
