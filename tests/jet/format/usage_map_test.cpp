// SPDX-License-Identifier: GPL-3.0-or-later
// Usage map rows the writer builds, inline where the pages fit a window starting at a multiple
// of 8 pages (as Jet libraries write it), else a reference map; a page added to a usage map of a
// file being changed, the map given room where it has none: read back with the project's reader
// of usage maps.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <utility>

#include "jet/create/jet_writer.h"
#include "jet/format/catalog.h"
#include "jet/format/data_page.h"
#include "jet/format/page_channel.h"
#include "jet/format/table_definition.h"
#include "jet/format/usage_map.h"
#include "support/case_names.h"
#include "support/libmdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

// A file of 1200 pages: the writer's empty database, extended.
format::Bytes fileOf1200Pages() {
    create::DatabaseWriter writer;
    format::Bytes image = writer.build();
    image.resize(1200 * format::kPageSize, 0);
    return image;
}

// Puts `row` on a data page of its own in `file`.
format::UsageMapRow placeRow(format::PageFile& file, const format::Bytes& row) {
    const std::uint32_t page = file.allocate();
    format::startDataPage(file.page(page), 0);
    if (!format::addRowToPage(file, page, row)) throw std::logic_error("a map row does not fit an empty page");
    const std::size_t start = format::get16(file.page(page).data() + format::kLayout.dataPageHeaderSize) & format::kRowOffsetMask;
    return {page, start, start + row.size()};
}

// The pages the project's reader reads in the map `row` (the first row of its page) of `file`.
std::vector<std::uint32_t> pagesRead(const format::PageFile& file, const format::UsageMapRow& row) {
    const format::Bytes bytes = file.bytes();
    format::PageReader pages(bytes, "maps.mdb");
    format::PageBuffer buffer, mapPage;
    return format::usageMapPages(pages, format::makePointer(row.page, 0), "a test table", buffer, mapPage);
}

struct Encoding {
    const char* name;
    std::vector<std::uint32_t> pages;
    std::uint8_t kind;
    std::uint32_t windowStart;  // of an inline map
};

void PrintTo(const Encoding& test, std::ostream* os) { *os << test.name; }

class UsageMapEncoding : public ::testing::TestWithParam<Encoding> {};

TEST_P(UsageMapEncoding, ListsThePagesInAWindowAtAMultipleOf8OrAReferenceMap) {
    const Encoding& test = GetParam();
    const format::Bytes image = fileOf1200Pages();
    format::PageFile file(image);
    const format::Bytes row = format::encodeUsageMap(file, test.pages);
    ASSERT_EQ(row.size(), format::kUsageMapRowSize);
    EXPECT_EQ(row[0], test.kind);
    if (test.kind == format::kInlineUsageMap) {
        EXPECT_EQ(format::get32(row.data() + format::kInlineMapStartOffset), test.windowStart);
    }
    EXPECT_EQ(pagesRead(file, placeRow(file, row)), test.pages);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageMapEncoding,
    ::testing::Values(Encoding{"NoPages", {}, format::kInlineUsageMap, 0},
                      Encoding{"PagesOfTheFirstWindow", {40, 41, 511}, format::kInlineUsageMap, 0},
                      Encoding{"PagesFurtherOnFromAPageOffAMultipleOf8", {601, 650, 1000}, format::kInlineUsageMap, 600},
                      // 511 pages from the first, 518 from the multiple of 8 before it.
                      Encoding{"PagesThatAWindowAtAMultipleOf8CannotHold", {519, 1030}, format::kReferenceUsageMap, 0}),
    kolmar::test::ByCaseName());

struct Growth {
    const char* name;
    format::Bytes row;                    // the map row before
    std::uint32_t added;          // the page added
    bool holds;                   // the map can be given room for it
    std::uint8_t kindAfter;       // of the row
    std::vector<std::uint32_t> listedAfter;
};

void PrintTo(const Growth& test, std::ostream* os) { *os << test.name; }

class UsageMapGrowth : public ::testing::TestWithParam<Growth> {};

// A reference map row naming `bitmap` (0 for none) for the first stretch of the file.
format::Bytes referenceRow(std::uint32_t bitmap) {
    format::Bytes row(format::kUsageMapRowSize, 0);
    row[0] = format::kReferenceUsageMap;
    format::put32(row.data() + format::kReferenceMapPagesOffset, bitmap);
    return row;
}

TEST_P(UsageMapGrowth, TheMapListsItsPagesAndTheNewOne) {
    const Growth& test = GetParam();
    const format::Bytes image = fileOf1200Pages();
    format::PageFile file(image);
    const format::UsageMapRow row = placeRow(file, test.row);
    const format::Page before = file.page(row.page);

    EXPECT_EQ(format::addOwnedPage(file, row, test.added).empty(), test.holds);
    if (!test.holds) {
        EXPECT_EQ(file.page(row.page), before) << "a map without room stays as it was";
        return;
    }
    EXPECT_EQ(file.page(row.page)[row.start], test.kindAfter);
    EXPECT_EQ(pagesRead(file, row), test.listedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageMapGrowth,
    ::testing::Values(
        Growth{"InsideTheWindow", format::inlineUsageMap(0, {40, 41}), 300, true, format::kInlineUsageMap, {40, 41, 300}},
        Growth{"BeforeTheWindowWhichMovesBack", format::inlineUsageMap(600, {600, 610}), 403, true, format::kInlineUsageMap, {403, 600, 610}},
        Growth{"BeyondTheWindowWhichMoves", format::inlineUsageMap(0, {100, 110}), 600, true, format::kInlineUsageMap, {100, 110, 600}},
        Growth{"FarFromTheWindowTurningTheMapIntoAReferenceMap", format::inlineUsageMap(0, {40, 41}), 1100, true,
               format::kReferenceUsageMap, {40, 41, 1100}},
        Growth{"InAStretchOfAReferenceMapWithoutABitmapPage", referenceRow(0), 700, true, format::kReferenceUsageMap, {700}},
        Growth{"InAStretchWhoseEntryNamesNoBitmapPage", referenceRow(5), 700, false, 0, {}},
        Growth{"BeyondTheStretchesTheRowCanName", referenceRow(0),
               (format::kUsageMapRowSize - format::kReferenceMapPagesOffset) / format::kReferenceMapEntrySize * format::kPagesPerMapPage, false, 0, {}},
        Growth{"InAMapOfAnUnknownKind", format::Bytes(format::kUsageMapRowSize, 7), 700, false, 0, {}}),
    kolmar::test::ByCaseName());

// The map of free pages given room (the bits of the pages wanted are the caller's to set): a
// moved window reaches the end of the file, past which another Jet library takes pages for
// free; a map turned into a reference map has a bitmap page for each stretch of the file; the
// pages from the end of the file on that the map comes to hold are free.
struct FreePagesRoom {
    const char* name;
    std::uint32_t windowStart;  // of the inline map before, its pages from the end of the file on free
    format::RoomWanted wanted;
    std::uint8_t kindAfter;
    std::uint32_t windowStartAfter;  // of an inline map
};

void PrintTo(const FreePagesRoom& test, std::ostream* os) { *os << test.name; }

class MapOfFreePagesRoom : public ::testing::TestWithParam<FreePagesRoom> {};

TEST_P(MapOfFreePagesRoom, ReachesTheEndOfTheFileAndMarksThePagesFromItOnFree) {
    const FreePagesRoom& test = GetParam();
    const format::Bytes image = fileOf1200Pages();
    format::PageFile file(image);
    const std::uint32_t end = file.pageCount() + 1;  // with the page of the map row
    std::vector<std::uint32_t> free;
    for (std::uint32_t page = std::max(end, test.windowStart); page < test.windowStart + format::kInlineMapPages; ++page) free.push_back(page);
    const format::UsageMapRow row = placeRow(file, format::inlineUsageMap(test.windowStart, free));
    ASSERT_EQ(file.pageCount(), end);

    const format::Room room = format::giveRoom(file, row, test.wanted, format::kFreePagesRules);
    EXPECT_EQ(room.refusal, "");
    const format::Page& after = std::as_const(file).page(row.page);
    ASSERT_EQ(after[row.start], test.kindAfter);
    // The pages whose bits are set, past the end of the file too (which the reader of a table's
    // pages takes for damage).
    std::vector<std::uint32_t> set;
    for (std::uint32_t page = 0; page < format::kPagesPerMapPage; ++page)
        if (const std::optional<format::UsageMapBit> at = format::usageMapBit(file, row, page); at && format::isSet(file, *at)) set.push_back(page);
    EXPECT_TRUE(set.empty() || set.front() >= end) << "page " << set.front() << " of the file marked free";
    std::uint64_t heldEnd = format::kPagesPerMapPage;
    if (test.kindAfter == format::kInlineUsageMap) {
        EXPECT_EQ(format::get32(after.data() + row.start + format::kInlineMapStartOffset), test.windowStartAfter);
        heldEnd = std::uint64_t{test.windowStartAfter} + format::kInlineMapPages;
        EXPECT_GE(heldEnd, end) << "the window reaches the end of the file";
    } else {
        EXPECT_EQ(room.pagesTaken, 1u);
    }
    for (std::uint64_t page = file.pageCount(); page < heldEnd; ++page)
        EXPECT_TRUE(std::binary_search(set.begin(), set.end(), page)) << "page " << page << " past the end";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapOfFreePagesRoom,
    ::testing::Values(
        FreePagesRoom{"APageToMarkFreeInTheWindowLeavesItWhereItIs", 1000, {{1100}, {1150}}, format::kInlineUsageMap, 1000},
        FreePagesRoom{"APageToMarkInUseBeforeTheWindowLeavesItWhereItIs", 1000, {{}, {300}}, format::kInlineUsageMap, 1000},
        // 1201 - 800 pages: the window moved to the page reaches the end of the file.
        FreePagesRoom{"APageToMarkFreeBeforeTheWindowMovesItThere", 1000, {{803}, {}}, format::kInlineUsageMap, 800},
        // 1201 - 496 pages: no window from the page reaches the end of the file.
        FreePagesRoom{"APageToMarkFreeTooFarBeforeTheEndTurnsTheMapIntoAReferenceMap", 1000, {{500}, {}},
                      format::kReferenceUsageMap, 0},
        // The window ends at page 512: moved to half a window before the end of the file.
        FreePagesRoom{"APageToMarkInUsePastTheWindowMovesItOn", 0, {{}, {700}}, format::kInlineUsageMap, 944}),
    kolmar::test::ByCaseName());

// libmdb reads the pages of a table from its usage map starting after page 0 and, where the
// first stretch of a reference map has no bitmap page, takes up the next one that has a bitmap
// page after its first page, which it skips: a reference map of the pages a table owns, built
// or given room, names a bitmap page for the first stretch too, so that libmdb reads a table
// whose first page begins a later stretch.
enum class MapMaking { Built, Grown };

class TableBeyondTheFirstStretch : public ::testing::TestWithParam<MapMaking> {};

TEST_P(TableBeyondTheFirstStretch, IsReadWholeByLibmdb) {
    create::DatabaseWriter writer;
    writer.setTimestamp(0);
    writer.addTable({"T", {{"ID", ColumnType::Long}}, {{std::int64_t{1}}, {std::int64_t{2}}, {std::int64_t{3}}}, ""});
    format::Bytes image = writer.build();
    format::FileTable table;
    {
        format::PageReader pages(image, "beyond.mdb");
        const format::FileTable catalog = format::readCatalogDefinition(pages);
        std::uint32_t definition = 0;
        for (const format::CatalogEntry& entry : format::catalogEntries(pages, catalog))
            if (entry.name == "T") definition = entry.definitionPage();
        format::PageBuffer buffer, mapPage;
        table = format::readTableDefinition(pages, "T", definition, buffer, mapPage);
        ASSERT_EQ(table.dataPages.size(), 1u);
    }
    // The table's page moved to the page that begins the second stretch, and a copy of it
    // further on, beyond an inline map's window from there.
    const std::uint32_t first = format::kPagesPerMapPage, further = format::kPagesPerMapPage + format::kInlineMapPages + 8;
    const std::size_t oldPage = std::size_t{table.dataPages[0]} * format::kPageSize;
    image.resize(std::size_t{further + 1} * format::kPageSize, 0);
    for (std::uint32_t page : {first, further})
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(oldPage), format::kPageSize,
                    image.begin() + static_cast<std::ptrdiff_t>(std::size_t{page} * format::kPageSize));
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(oldPage), format::kPageSize, 0);
    format::PageFile file(image);
    format::PageBuffer buffer;
    format::PageReader pages(image, "beyond.mdb");
    const format::RowPlace place = format::rowAt(pages, table.storage.usedPages, buffer, "the map of table T");
    const format::UsageMapRow row{format::pointerPage(table.storage.usedPages), place.start, place.end};
    format::Page& holder = file.page(row.page);
    if (GetParam() == MapMaking::Built) {
        const format::Bytes built = format::encodeUsageMap(file, {first, further});
        ASSERT_EQ(built.size(), row.end - row.start);
        std::copy(built.begin(), built.end(), holder.begin() + static_cast<std::ptrdiff_t>(row.start));
    } else {
        const format::Bytes empty = format::inlineUsageMap(0, {});
        std::copy(empty.begin(), empty.end(), holder.begin() + static_cast<std::ptrdiff_t>(row.start));
        ASSERT_EQ(format::addOwnedPage(file, row, first), "");
        ASSERT_EQ(format::addOwnedPage(file, row, further), "");
    }
    ASSERT_EQ(std::as_const(file).page(row.page)[row.start], format::kReferenceUsageMap);

    // Written with holes where the pages are empty.
    kolmar::test::TempDir dir;
    const std::filesystem::path path = dir / "beyond.mdb";
    {
        std::ofstream out(path, std::ios::binary);
        for (std::uint32_t number = 0; number < file.pageCount(); ++number) {
            const format::Page& page = std::as_const(file).page(number);
            if (std::all_of(page.begin(), page.end(), [](std::uint8_t b) { return b == 0; })) {
                out.seekp(static_cast<std::streamoff>(std::size_t{number + 1} * format::kPageSize));
                continue;
            }
            out.seekp(static_cast<std::streamoff>(std::size_t{number} * format::kPageSize));
            out.write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(page.size()));
        }
        ASSERT_TRUE(out.flush());
    }
    std::filesystem::resize_file(path, std::uintmax_t{file.pageCount()} * format::kPageSize);
    EXPECT_EQ(test::readWithLibmdb(path, "T").rows.size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TableBeyondTheFirstStretch, ::testing::Values(MapMaking::Built, MapMaking::Grown),
                         [](const ::testing::TestParamInfo<MapMaking>& info) {
                             return info.param == MapMaking::Built ? std::string("Built") : std::string("Grown");
                         });

}  // namespace
}  // namespace kolmar::jet
