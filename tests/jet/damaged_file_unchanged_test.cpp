// SPDX-License-Identifier: GPL-3.0-or-later
// A run on a damaged nd.mdb never changes it: whether the damage is found when table keys is
// created (a map of free pages that lists pages a table uses, a definition of keys that names
// the pages of another table) or only when the file is checked before the swap (a row of a
// table that the run reads after keys is written: its values or its place), the run ends with
// the damage and nd.mdb keeps every byte, with nothing left beside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "jet/store/database.h"
#include "jet/format/byte_order.h"
#include "jet/format/jet_format.h"
#include "jet/change/table_replacement.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/file_images.h"
#include "support/jet_support.h"
#include "support/keys_table.h"
#include "support/test_support.h"

namespace kolmar::jet::test {
namespace {

namespace fs = std::filesystem;
using kolmar::test::TempDir;
using format::Bytes;
using test::copyDefinition;
using test::markFree;
using test::regionImage;
using test::tableOf;
using namespace format;
constexpr std::size_t kPageSize = format::kJet4Layout.pageSize;

// The region fixture whose row 3 on the first page of Airports has the offset of its first
// variable-length value pointing far beyond the row.
format::Bytes withDamagedAirportsRow() {
    format::Bytes image = regionImage();
    std::uint8_t* page = image.data() + std::size_t{tableOf(image, "Airports").dataPages.at(0)} * kPageSize;
    const auto offset = [&](unsigned row) { return format::get16(page + format::kJet4Layout.dataPageHeaderSize + 2 * row) & format::kRowOffsetMask; };
    const std::size_t start = offset(3), end = offset(2);
    const std::size_t mask = (format::get16(page + start) + 7) / 8;
    format::put16(page + end - mask - 2 - 2, 0x0FFF);
    return image;
}

// The region fixture whose first page of Airports has the entry of row 5 in its table of rows
// pointing outside the page.
format::Bytes withAirportsRowOutsideItsPage() {
    format::Bytes image = regionImage();
    std::uint8_t* page = image.data() + std::size_t{tableOf(image, "Airports").dataPages.at(0)} * kPageSize;
    format::put16(page + format::kJet4Layout.dataPageHeaderSize + 2 * 5, format::kRowOffsetMask);
    return image;
}

// The region fixture whose map of free pages marks the data pages of AirwayLegs free.
format::Bytes withMapListingAirwayLegs() {
    format::Bytes image = regionImage();
    markFree(image, tableOf(image, "AirwayLegs").dataPages);
    return image;
}

// The region fixture with a table keys whose definition page is a copy of that of Runways.
format::Bytes withKeysCopyingRunways() {
    const format::Bytes region = regionImage();
    format::Bytes image = change::replaceTable(region, "nd.mdb", test::keysTable(), test::keyRows({u"AB1  CD2  "}), 45000.0)
                      .applyTo(region);
    copyDefinition(image, "Runways", "keys");
    return image;
}

struct DamagedFile {
    const char* name;
    format::Bytes (*make)();
    const char* found;  // a part of the message of the run
};

void PrintTo(const DamagedFile& test, std::ostream* os) { *os << test.name; }

class DamagedFiles : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedFiles, EndTheRunWithTheDamageAndKeepEveryByte) {
    TempDir dir;
    const fs::path file = dir / "nd.mdb";
    const format::Bytes before = GetParam().make();
    kolmar::test::writeFile(file, std::string(before.begin(), before.end()));
    const std::string error = kolmar::test::errorOf([&] {
        Database database;
        openFile(database, file.string());
        try {
            database.execute(programStatements().crd.commandText);
        } catch (const Error&) {
        }
        database.execute(programStatements().crm.commandText);
        database.appendValue("keys", "klic", "PRG  BAL");
        database.writeCreatedTables();
    });
    EXPECT_EQ(error.rfind("The database file '" + file.string() + "' is damaged: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().found), std::string::npos) << error;
    // Found while the file is changed: it may still be converted kept as it is.
    const std::string advice = "; let Microsoft Access compact and repair it, or keep it unchanged with kolmar-cli --keep-database.";
    EXPECT_EQ(error.substr(error.size() - std::min(error.size(), advice.size())), advice) << error;
    EXPECT_EQ(kolmar::test::readFile(file), std::string(before.begin(), before.end()));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFiles,
    ::testing::Values(
        DamagedFile{"ARowOfATableTheRunReadsAfterKeysIsWritten", withDamagedAirportsRow,
                    "a row of table Airports has variable-length values outside the row"},
        DamagedFile{"ARowOfATableTheRunReadsAfterKeysIsWrittenOutsideItsPage", withAirportsRowOutsideItsPage,
                    "row 5 of page 27 of table Airports lies outside its page"},
        DamagedFile{"AMapOfFreePagesListingPagesATableUses", withMapListingAirwayLegs,
                    "marks free pages that are in use: 32, 34, 35, 36, 37 and 38 (table AirwayLegs)"},
        DamagedFile{"ADefinitionOfKeysNamingThePagesOfRunways", withKeysCopyingRunways,
                    "belong to table Runways and to table keys"}),
    kolmar::test::ByCaseName());

}  // namespace
}  // namespace kolmar::jet::test
