// SPDX-License-Identifier: GPL-3.0-or-later
// A page added to a usage map of a file being changed, the map given room where it has none:
// read back with the project's reader of usage maps.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "jet/reader/page_reader.h"
#include "jet/reader/usage_map_reader.h"
#include "jet/writer/data_pages.h"
#include "jet/writer/jet_writer.h"
#include "jet/writer/usage_map.h"
#include "jet/writer/usage_map_room.h"
#include "support/case_names.h"

namespace kolmar::jet::writer {
namespace {

struct Growth {
    const char* name;
    Bytes row;                    // the map row before
    std::uint32_t added;          // the page added
    bool holds;                   // the map can be given room for it
    std::uint8_t kindAfter;       // of the row
    std::vector<std::uint32_t> listedAfter;
};

void PrintTo(const Growth& test, std::ostream* os) { *os << test.name; }

class UsageMapGrowth : public ::testing::TestWithParam<Growth> {};

// A reference map row naming `bitmap` (0 for none) for the first stretch of the file.
Bytes referenceRow(std::uint32_t bitmap) {
    Bytes row(kUsageMapRowSize, 0);
    row[0] = kReferenceUsageMap;
    put32(row.data() + kReferenceMapPagesOffset, bitmap);
    return row;
}

TEST_P(UsageMapGrowth, TheMapListsItsPagesAndTheNewOne) {
    const Growth& test = GetParam();
    // A file of 1200 pages, the map row on a data page of its own.
    DatabaseWriter writer;
    Bytes image = writer.build();
    image.resize(1200 * kPageSize, 0);
    PageFile file(image);
    const std::uint32_t rowPage = file.allocate();
    startDataPage(file.page(rowPage), 0);
    const std::optional<RowPointer> at = addRowToPage(file, rowPage, test.row);
    ASSERT_TRUE(at);
    const std::size_t rowStart = get16(file.page(rowPage).data() + kLayout.dataPageHeaderSize) & kRowOffsetMask;
    const Page before = file.page(rowPage);

    EXPECT_EQ(addOwnedPage(file, {rowPage, rowStart, rowStart + test.row.size()}, test.added), test.holds);
    if (!test.holds) {
        EXPECT_EQ(file.page(rowPage), before) << "a map without room stays as it was";
        return;
    }
    EXPECT_EQ(file.page(rowPage)[rowStart], test.kindAfter);
    const Bytes after = file.bytes();
    reader::PageReader pages(after, "grown.mdb");
    reader::PageBuffer buffer, mapPage;
    EXPECT_EQ(reader::usageMapPages(pages, at->encoded(), "a test table", buffer, mapPage), test.listedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageMapGrowth,
    ::testing::Values(
        Growth{"InsideTheWindow", inlineUsageMap(0, {40, 41}), 300, true, kInlineUsageMap, {40, 41, 300}},
        Growth{"BeforeTheWindowWhichMovesBack", inlineUsageMap(600, {600, 610}), 403, true, kInlineUsageMap, {403, 600, 610}},
        Growth{"BeyondTheWindowWhichMoves", inlineUsageMap(0, {100, 110}), 600, true, kInlineUsageMap, {100, 110, 600}},
        Growth{"FarFromTheWindowTurningTheMapIntoAReferenceMap", inlineUsageMap(0, {40, 41}), 1100, true,
               kReferenceUsageMap, {40, 41, 1100}},
        Growth{"InAStretchOfAReferenceMapWithoutABitmapPage", referenceRow(0), 700, true, kReferenceUsageMap, {700}},
        Growth{"InAStretchWhoseEntryNamesNoBitmapPage", referenceRow(5), 700, false, 0, {}},
        Growth{"BeyondTheStretchesTheRowCanName", referenceRow(0),
               (kUsageMapRowSize - kReferenceMapPagesOffset) / kReferenceMapEntrySize * kPagesPerMapPage, false, 0, {}},
        Growth{"InAMapOfAnUnknownKind", Bytes(kUsageMapRowSize, 7), 700, false, 0, {}}),
    kolmar::test::ByCaseName());

}  // namespace
}  // namespace kolmar::jet::writer
