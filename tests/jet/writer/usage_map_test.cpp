// SPDX-License-Identifier: GPL-3.0-or-later
// The usage map rows the writer builds for the pages of a table, an index or a long column:
// inline where the pages fit a window starting at a multiple of 8 pages, as Jet libraries write
// it, else a reference map; read back with the project's reader of usage maps.

#include <gtest/gtest.h>

#include <optional>

#include "jet/reader/page_reader.h"
#include "jet/reader/usage_map_reader.h"
#include "jet/writer/data_pages.h"
#include "jet/writer/jet_writer.h"
#include "jet/writer/usage_map.h"
#include "support/case_names.h"

namespace kolmar::jet::writer {
namespace {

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
    // A file of 1200 pages, the map row on a data page of its own.
    DatabaseWriter writer;
    Bytes image = writer.build();
    image.resize(1200 * kPageSize, 0);
    PageFile file(image);
    const Bytes row = encodeUsageMap(file, test.pages);
    ASSERT_EQ(row.size(), kUsageMapRowSize);
    EXPECT_EQ(row[0], test.kind);
    if (test.kind == kInlineUsageMap) EXPECT_EQ(get32(row.data() + kInlineMapStartOffset), test.windowStart);
    const std::uint32_t rowPage = file.allocate();
    startDataPage(file.page(rowPage), 0);
    const std::optional<RowPointer> at = addRowToPage(file, rowPage, row);
    ASSERT_TRUE(at);
    const Bytes after = file.bytes();
    reader::PageReader pages(after, "maps.mdb");
    reader::PageBuffer buffer, mapPage;
    EXPECT_EQ(reader::usageMapPages(pages, at->encoded(), "a test table", buffer, mapPage), test.pages);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageMapEncoding,
    ::testing::Values(Encoding{"NoPages", {}, kInlineUsageMap, 0},
                      Encoding{"PagesOfTheFirstWindow", {40, 41, 511}, kInlineUsageMap, 0},
                      Encoding{"PagesFurtherOnFromAPageOffAMultipleOf8", {601, 650, 1000}, kInlineUsageMap, 600},
                      // 511 pages from the first, 518 from the multiple of 8 before it.
                      Encoding{"PagesThatAWindowAtAMultipleOf8CannotHold", {519, 1030}, kReferenceUsageMap, 0}),
    kolmar::test::ByCaseName());

}  // namespace
}  // namespace kolmar::jet::writer
