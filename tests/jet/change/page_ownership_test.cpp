// SPDX-License-Identifier: GPL-3.0-or-later
// Files whose map of free pages or whose definitions name pages that an object owns: the map
// of free pages lists pages a table uses (two bytes of the region fixture's page 1; every page
// of a file Access wrote; an index page that a deletion of rows freed while leaving it in the
// index's map), a definition of keys is a copy of that of Runways. Each is refused as damaged,
// naming the pages and the objects; a file whose stale pages name a live table keeps them.

#include <gtest/gtest.h>

#include <algorithm>

#include "jet/change/page_ownership.h"
#include "jet/change/table_replacement.h"
#include "jet/create/jet_writer.h"
#include "jet/format/catalog.h"
#include "jet/format/page_channel.h"
#include "jet/format/table_definition.h"
#include "jet/format/usage_map.h"
#include "platform/error.h"
#include "support/access_databases.h"
#include "support/case_names.h"
#include "support/file_images.h"
#include "support/jet_support.h"
#include "support/keys_table.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

using test::copyDefinition;
using test::keyRows;
using test::markFree;
using test::regionImage;
using test::tableOf;
using test::keysTable;

const std::string kWhatToDo =
    "; let Microsoft Access compact and repair it, or keep it unchanged with kolmar-cli --keep-database.";

std::string refusalOf(const format::Bytes& image) {
    return kolmar::test::errorOf([&] { change::replaceTable(image, "nd.mdb", keysTable(), keyRows({u"PRG  BAL  "}), 45000.0); });
}

TEST(PageOwnership, TheRegionFixturesMapListingThePagesOfAirwayLegsIsDamage) {
    format::Bytes image = regionImage();
    const format::Bytes before = image;
    markFree(image, tableOf(image, "AirwayLegs").dataPages);
    std::size_t changedBytes = 0;
    for (std::size_t i = 0; i < image.size(); ++i) changedBytes += image[i] != before[i];
    EXPECT_LE(changedBytes, 2u);
    EXPECT_EQ(refusalOf(image),
              "The database file 'nd.mdb' is damaged: its map of free pages (page 1) marks free pages that are in use: 32, "
              "34, 35, 36, 37 and 38 (table AirwayLegs)" + kWhatToDo);
}

TEST(PageOwnership, AMapMarkingEveryPageOfAnAccessFileFreeIsDamageOfPagesZeroAndOneFirst) {
    format::Bytes image = test::accessDatabase("indexTestV2000");
    std::vector<std::uint32_t> every(image.size() / format::kPageSize);
    for (std::uint32_t page = 0; page < every.size(); ++page) every[page] = page;
    markFree(image, every);
    const std::string refusal = refusalOf(image);
    EXPECT_EQ(refusal.rfind("The database file 'nd.mdb' is damaged: its map of free pages (page 1) marks free pages that "
                            "are in use: 0 and 1 (the file itself); 2, ",
                            0),
              0u)
        << refusal;
    EXPECT_NE(refusal.find("(table Table1)"), std::string::npos) << refusal;
}

// A map that marks page 1 itself free: the change took it for the definition of keys, and the
// next run found no map there ("of an unknown kind").
TEST(PageOwnership, AMapMarkingPageOneFreeIsDamage) {
    format::Bytes image = test::accessDatabase("indexTestV2000");
    markFree(image, {format::kGlobalUsageMapPage});
    EXPECT_EQ(refusalOf(image), "The database file 'nd.mdb' is damaged: its map of free pages (page 1) marks free pages "
                                "that are in use: 1 (the file itself)" + kWhatToDo);
}

// A table of the writer whose primary key's index spans several leaves, one of them then
// freed as another Jet library frees it when rows are deleted: marked free on page 1, left in
// the index's own map.
TEST(PageOwnership, AnIndexPageFreedOnDeletingRowsButLeftInItsIndexsMapIsDamage) {
    create::DatabaseWriter writer;
    writer.setTimestamp(0);
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < 3000; ++i) rows.push_back({std::string("WPT") + std::to_string(100000 + i)});
    writer.addTable({"Waypoints", {{"Ident", ColumnType::Text, 10}}, rows, "Ident"});
    format::Bytes image = writer.build();
    const format::FileTable waypoints = tableOf(image, "Waypoints");
    ASSERT_EQ(waypoints.indexes.size(), 1u);
    format::PageReader pages(image, "nd.mdb");
    format::PageBuffer buffer, mapPage;
    std::vector<std::uint32_t> indexPages = format::usageMapPages(pages, waypoints.storage.indexes[0].usedPages, "i", buffer, mapPage);
    indexPages.erase(std::remove(indexPages.begin(), indexPages.end(), waypoints.storage.indexes[0].root), indexPages.end());
    ASSERT_GE(indexPages.size(), 2u);
    markFree(image, {indexPages.back()});
    EXPECT_EQ(refusalOf(image), "The database file 'nd.mdb' is damaged: its map of free pages (page 1) marks free pages "
                                "that are in use: " +
                                    std::to_string(indexPages.back()) + " (table Waypoints)" + kWhatToDo);
}

// The definition page of keys overwritten with that of Runways: dropping keys would free the
// pages of Runways.
TEST(PageOwnership, ADefinitionOfKeysThatCopiesThatOfRunwaysIsDamage) {
    const format::Bytes region = regionImage();
    format::Bytes image = change::replaceTable(region, "nd.mdb", keysTable(), keyRows({u"AB1  CD2  "}), 45000.0).applyTo(region);
    copyDefinition(image, "Runways", "keys");
    EXPECT_EQ(refusalOf(image), "The database file 'nd.mdb' is damaged: pages 60, 61 and 62 belong to table Runways and "
                                "to table keys; the usage maps in rows 0, 1 and 2 of page 59 belong to table Runways and "
                                "to table keys" + kWhatToDo);
}

// Access leaves the pages it frees as they were: pages of a live table whose header still
// names it, marked free. The change takes none of them, and appends its pages instead.
TEST(PageOwnership, StalePagesOfALiveTableThatAccessFreedAreNotTaken) {
    const format::Bytes image = test::accessDatabase("indexTestV2000");
    const change::ChangedFile changed = change::replaceTable(image, "nd.mdb", keysTable(), keyRows({u"AB1  CD2  "}), 45000.0);
    // Pages 38 and 39: index pages of Table1 (definition page 24) that its maps no longer list.
    for (std::uint32_t page : {38u, 39u}) {
        ASSERT_EQ(image[std::size_t{page} * format::kPageSize], format::kIndexLeafPage);
        ASSERT_EQ(format::get32(image.data() + std::size_t{page} * format::kPageSize + format::kOwnerOffset), 24u);
        EXPECT_EQ(std::count(changed.changedPages.begin(), changed.changedPages.end(), page), 0) << page;
    }
    EXPECT_GT(changed.pageCount, image.size() / format::kPageSize);
}

}  // namespace
}  // namespace kolmar::jet
