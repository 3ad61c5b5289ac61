// SPDX-License-Identifier: GPL-3.0-or-later
// The parts a change of an existing file builds on: its pages read from memory with what the
// table definitions say of indexes and long columns, the catalog's rows with their places, the
// page file over the pages of an existing file with free pages reused first, and the map of
// free pages on page 1.

#include <gtest/gtest.h>

#include <algorithm>

#include "jet/create/jet_writer.h"
#include "jet/format/catalog.h"
#include "jet/format/page_channel.h"
#include "jet/format/table_definition.h"
#include "jet/format/usage_map.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/jet_support.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

// A database with table keys (one text column, its primary key) and table Notes with a
// memo column.
format::Bytes smallDatabase() {
    create::DatabaseWriter writer;
    writer.setTimestamp(0);
    writer.addTable({"keys", {{"klic", ColumnType::Text, 10}}, {{std::string("AB")}, {std::string("CD")}}, "klic"});
    writer.addTable({"Notes", {{"ID", ColumnType::Long}, {"Body", ColumnType::Memo}}, {}, ""});
    return writer.build();
}

const format::CatalogEntry& entryNamed(const std::vector<format::CatalogEntry>& entries, const std::string& name) {
    for (const format::CatalogEntry& entry : entries)
        if (entry.name == name) return entry;
    throw std::runtime_error("the catalog has no " + name);
}

TEST(ExistingFile, TableDefinitionsGiveTheirIndexesAndLongColumns) {
    const format::Bytes image = smallDatabase();
    format::PageReader pages(image, "small.mdb");
    const format::FileTable catalog = format::readCatalogDefinition(pages);
    ASSERT_TRUE(catalog.indexesRead);
    ASSERT_EQ(catalog.indexes.size(), 2u);  // ParentIdName, Id
    EXPECT_EQ(catalog.indexes[0].columns, (std::vector<int>{1, 2}));
    EXPECT_EQ(catalog.indexes[1].columns, (std::vector<int>{0}));
    ASSERT_EQ(catalog.indexListing, (std::vector<int>{1, 0}));  // listed by name
    EXPECT_EQ(catalog.indexes[1].name, "Id");
    EXPECT_TRUE(catalog.indexes[1].primaryKey);
    EXPECT_EQ(catalog.indexes[0].name, "ParentIdName");
    EXPECT_FALSE(catalog.indexes[0].primaryKey);
    EXPECT_EQ(catalog.storage.longColumns.size(), 7u);  // Database, Connect, RmtInfoLong, Lv, LvProp, LvModule, LvExtra

    const std::vector<format::CatalogEntry> entries = format::catalogEntries(pages, catalog);
    const format::CatalogEntry& keys = entryNamed(entries, "keys");
    EXPECT_TRUE(keys.isTable());
    EXPECT_FALSE(keys.isSystemOrHidden());
    EXPECT_TRUE(entryNamed(entries, "MSysACEs").isSystemOrHidden());

    format::PageBuffer buffer, mapPage;
    const format::FileTable table = format::readTableDefinition(pages, "keys", keys.definitionPage(), buffer, mapPage);
    ASSERT_TRUE(table.indexesRead);
    EXPECT_EQ(table.storage.rowCount, 2u);
    EXPECT_EQ(table.definitionPages, (std::vector<std::uint32_t>{keys.definitionPage()}));
    ASSERT_EQ(table.indexListing, (std::vector<int>{0}));
    ASSERT_EQ(table.indexes.size(), 1u);
    EXPECT_EQ(table.indexes[0].name, "PrimaryKey");
    EXPECT_TRUE(table.indexes[0].primaryKey);
    EXPECT_EQ(table.indexes[0].columns, (std::vector<int>{0}));
    EXPECT_EQ(image[table.storage.indexes[0].root * format::kPageSize], format::kIndexLeafPage);
    EXPECT_TRUE(table.storage.longColumns.empty());
}

// The region fixture comes from an independent Jet library.
TEST(ExistingFile, TheRegionFixturesDefinitionsReadWhole) {
    const std::string text = kolmar::test::readFile(jet::test::regionDatabase());
    const format::Bytes image(text.begin(), text.end());
    format::PageReader pages(image, "nd.mdb");
    const format::FileTable catalog = format::readCatalogDefinition(pages);
    EXPECT_TRUE(catalog.indexesRead);
    format::PageBuffer buffer, mapPage;
    for (const format::CatalogEntry& entry : format::catalogEntries(pages, catalog)) {
        if (!entry.isTable()) continue;
        const format::FileTable table =
            format::readTableDefinition(pages, entry.name, entry.definitionPage(), buffer, mapPage);
        EXPECT_TRUE(table.indexesRead) << entry.name;
        for (const format::TableStorage::Index& index : table.storage.indexes) {
            ASSERT_LT(index.root, pages.pageCount()) << entry.name;
            const std::uint8_t kind = image[std::size_t{index.root} * format::kPageSize];
            EXPECT_TRUE(kind == format::kIndexLeafPage || kind == format::kIndexNodePage) << entry.name;
        }
    }
}

TEST(ExistingFile, APageFileOverAnImageReusesFreePagesFirstAndTellsWhatChanged) {
    const format::Bytes image = smallDatabase();
    format::PageFile file(image);
    EXPECT_EQ(file.bytes(), image);
    EXPECT_TRUE(file.changedPages().empty());
    const std::uint32_t end = file.pageCount();
    file.reuse({9, 3});
    EXPECT_EQ(file.allocate(), 3u);
    EXPECT_EQ(file.allocate(), 9u);
    EXPECT_EQ(file.allocate(), end);
    EXPECT_EQ(file.pageCount(), end + 1);
    std::as_const(file).page(4);  // read only
    EXPECT_EQ(file.changedPages(), (std::vector<std::uint32_t>{3, 9, end}));
    EXPECT_TRUE(std::all_of(file.page(3).begin(), file.page(3).end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(ExistingFile, TheFreePageMapMarksPagesFreeAndInUse) {
    const format::Bytes image = smallDatabase();
    format::PageFile file(image);
    format::FreePageMap map(file, "small.mdb");
    // The writer's map marks the pages from the end of the file on as free.
    EXPECT_TRUE(map.freePages(file.pageCount()).empty());
    EXPECT_TRUE(map.isFree(file.pageCount()));
    EXPECT_TRUE(map.markFree(8));
    EXPECT_TRUE(map.isFree(8));
    EXPECT_EQ(map.freePages(file.pageCount()), (std::vector<std::uint32_t>{8}));
    map.markUsed(8);
    map.markUsed(file.pageCount());
    EXPECT_FALSE(map.isFree(8));
    EXPECT_FALSE(map.isFree(file.pageCount()));
    EXPECT_FALSE(map.markFree(100000));  // beyond the map's window
    EXPECT_EQ(file.changedPages(), (std::vector<std::uint32_t>{format::kGlobalUsageMapPage}));
}

// Pages appended past the end of an inline map's window (which other Jet libraries take for
// free) are in use after the change: the window moves on to half a window before the new end,
// every page from its start on with its bit.
TEST(ExistingFile, PagesAppendedBeyondTheWindowOfTheMapOfFreePagesAreInUse) {
    // A file of 560 pages, the first 512 in use in the map's window.
    format::Bytes image = smallDatabase();
    image.resize(560 * format::kPageSize, 0);
    std::uint8_t* page1 = image.data() + format::kGlobalUsageMapPage * format::kPageSize;
    std::uint8_t* map1 = page1 + (format::get16(page1 + format::kLayout.dataPageHeaderSize) & format::kRowOffsetMask);
    ASSERT_EQ(format::get32(map1 + format::kInlineMapStartOffset), 0u);
    std::fill(map1 + format::kInlineMapBitsOffset, page1 + format::kPageSize, 0);
    format::PageFile file(image);
    format::FreePageMap freeMap(file, "small.mdb");
    freeMap.offerForReuse({}, {});
    const std::uint32_t end = file.pageCount();
    for (int i = 0; i < 3; ++i) file.allocate();
    freeMap.recordChange();
    const std::uint8_t* map = std::as_const(file).page(format::kGlobalUsageMapPage).data() + (map1 - page1);
    EXPECT_EQ(map[0], format::kInlineUsageMap);
    EXPECT_EQ(format::get32(map + format::kInlineMapStartOffset), 304u);  // 563 - 256, down to a multiple of 8
    EXPECT_TRUE(freeMap.freePages(end + 3).empty());
    EXPECT_TRUE(freeMap.isFree(end + 3));
}

// Page 1 without a map of free pages: its first row's place outside the page, or another page
// written over it (as a change that took page 1 for a table's definition left it).
struct PageOneWithoutMap {
    const char* name;
    void (*damage)(format::Bytes& image);
    const char* expected;
};

void PrintTo(const PageOneWithoutMap& test, std::ostream* os) { *os << test.name; }

class PagesOneWithoutMap : public ::testing::TestWithParam<PageOneWithoutMap> {};

TEST_P(PagesOneWithoutMap, AreDamage) {
    format::Bytes image = smallDatabase();
    GetParam().damage(image);
    format::PageFile file(image);
    EXPECT_EQ(kolmar::test::errorOf([&] { format::FreePageMap map(file, "small.mdb"); }),
              std::string("The database file 'small.mdb' is damaged: its map of free pages (page 1) ") + GetParam().expected +
                  "; let Microsoft Access compact and repair it, or keep it unchanged with kolmar-cli --keep-database.");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PagesOneWithoutMap,
    ::testing::Values(PageOneWithoutMap{"ARowAtOffsetZero",
                                        [](format::Bytes& image) {
                                            image[format::kPageSize * format::kGlobalUsageMapPage + format::kLayout.dataPageHeaderSize + 0] = 0x00;
                                            image[format::kPageSize * format::kGlobalUsageMapPage + format::kLayout.dataPageHeaderSize + 1] = 0x00;
                                        },
                                        "lies outside its page"},
                      PageOneWithoutMap{"ADefinitionWrittenOverIt",
                                        [](format::Bytes& image) {
                                            std::copy_n(image.begin() + format::kPageSize * format::kCatalogDefinitionPage, format::kPageSize,
                                                        image.begin() + format::kPageSize * format::kGlobalUsageMapPage);
                                        },
                                        "holds no rows"}),
    kolmar::test::ByCaseName());

}  // namespace
}  // namespace kolmar::jet
