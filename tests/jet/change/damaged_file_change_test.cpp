// SPDX-License-Identifier: GPL-3.0-or-later
// Changing a file whose pages are not as Jet leaves them (the cases the fuzz target table_change
// found): the change either stays readable or is refused, naming the file and what is wrong.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "jet/change/table_replacement.h"
#include "jet/create/jet_writer.h"
#include "jet/file/jet_file.h"
#include "jet/format/catalog.h"
#include "jet/format/header_page.h"
#include "jet/format/page_channel.h"
#include "jet/format/table_definition.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/keys_table.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

using test::keyRows;
using test::keysTable;

// A file the writer makes with the tables `names`, each of one text column and one row.
format::Bytes fileWithTables(const std::vector<std::string>& names) {
    create::DatabaseWriter writer;
    writer.setTimestamp(0);
    for (const std::string& name : names)
        writer.addTable({name, {{"klic", ColumnType::Text, 10}}, {{std::string("OLD")}}, "klic"});
    return writer.build();
}

format::FileTable systemTable(format::PageReader& pages, const std::string& name) {
    format::PageBuffer buffer, mapPage;
    const format::FileTable catalog = format::readCatalogDefinition(pages);
    if (name == "MSysObjects") return catalog;
    for (const format::CatalogEntry& entry : format::catalogEntries(pages, catalog))
        if (entry.name == name) return format::readTableDefinition(pages, name, entry.definitionPage(), buffer, mapPage);
    ADD_FAILURE() << "no table " << name;
    return {};
}

// A row ends where the one before it in the row table starts. The catalog's page here ends its
// row table with the entry of a deleted row that points beyond the page: a new catalog row put
// after it would seem to reach there, so it goes on a page of its own.
TEST(DamagedFileChange, ACatalogPageEndingInADeletedRowOutsideThePageTakesNoNewRow) {
    format::Bytes before = fileWithTables({"config"});
    {
        format::PageReader pages(before, "nd.mdb");
        const format::FileTable catalog = systemTable(pages, "MSysObjects");
        ASSERT_EQ(catalog.dataPages.size(), 1u);
        std::uint8_t* page = before.data() + std::size_t{catalog.dataPages[0]} * format::kPageSize;
        const std::uint32_t rows = format::get16(page + format::kLayout.rowCountOffset);
        format::put16(page + format::kLayout.dataPageHeaderSize + 2 * rows, format::kDeletedRow | format::kOverflowRow | 0x1EF0);
        format::put16(page + format::kLayout.rowCountOffset, rows + 1);
    }
    const format::Bytes after = change::replaceTable(before, "nd.mdb", keysTable(), keyRows({u"PRG  BAL  "}), 45000.0).applyTo(before);
    file::JetFile file(after, "nd.mdb");
    const format::FileTable* keys = file.findTable("keys");
    ASSERT_NE(keys, nullptr);
    std::vector<std::string> read;
    file.readRows(*keys, [&](std::vector<Value>& row) { read.push_back(std::get<std::string>(row.at(0))); });
    EXPECT_EQ(read, std::vector<std::string>{"PRG  BAL  "});
}

// The header's creation date masks the database password (as a whole number of days); a date
// no 32-bit integer holds is no date Jet writes.
struct CreationDate {
    const char* name;
    double date;
};

void PrintTo(const CreationDate& test, std::ostream* os) { *os << test.name; }

class CreationDates : public ::testing::TestWithParam<CreationDate> {};

TEST_P(CreationDates, ADateThatIsNoDateIsRefused) {
    format::Bytes image = fileWithTables({"config"});
    constexpr std::size_t kMaskedLength = 128, kCreationDateOffset = 0x72;
    format::maskHeaderArea(image.data(), kMaskedLength);
    format::put64(image.data() + kCreationDateOffset, std::bit_cast<std::uint64_t>(GetParam().date));
    format::maskHeaderArea(image.data(), kMaskedLength);
    EXPECT_EQ(kolmar::test::errorOf([&] { change::replaceTable(image, "/x/nd.mdb", keysTable(), {}, 45000.0); }),
              "The database file '/x/nd.mdb' is damaged: the creation date on its first page, which masks the "
              "database password, is not a date; let Microsoft Access compact and repair it, or keep it unchanged "
              "with kolmar-cli --keep-database.");
}

INSTANTIATE_TEST_SUITE_P(Cases, CreationDates,
                         ::testing::Values(CreationDate{"FarBeyondAnyDay", 4.9e183},
                                           CreationDate{"JustBeyondTheLastDay", 2147483648.0},
                                           CreationDate{"NotANumber", std::numeric_limits<double>::quiet_NaN()}),
                         kolmar::test::ByCaseName());

// Every table has permission rows in MSysACEs: a table that is replaced keeps its own, a table
// that is added takes those of the file's first user table. A file whose table has none is
// refused.
struct MissingPermissions {
    const char* name;
    std::vector<std::string> tables;
    const char* expected;
};

void PrintTo(const MissingPermissions& test, std::ostream* os) { *os << test.name; }

class MissingPermissionsCases : public ::testing::TestWithParam<MissingPermissions> {};

TEST_P(MissingPermissionsCases, AreRefusedNamingTheTable) {
    format::Bytes image = fileWithTables(GetParam().tables);
    {
        format::PageReader pages(image, "nd.mdb");
        for (std::uint32_t page : systemTable(pages, "MSysACEs").dataPages)
            format::put16(image.data() + std::size_t{page} * format::kPageSize + format::kLayout.rowCountOffset, 0);
    }
    EXPECT_EQ(kolmar::test::errorOf([&] { change::replaceTable(image, "/x/nd.mdb", keysTable(), {}, 45000.0); }),
              std::string("Cannot change the database '/x/nd.mdb': ") + GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingPermissionsCases,
    ::testing::Values(
        MissingPermissions{"OfTheTableReplaced", {"config", "keys"},
                           "its table keys has no permissions, which the table replacing it would keep."},
        MissingPermissions{"OfTheTableAnAddedOneTakesThemFrom", {"config"},
                           "its table config, whose owner and permissions a new table takes, has no permissions."}),
    kolmar::test::ByCaseName());

}  // namespace
}  // namespace kolmar::jet
