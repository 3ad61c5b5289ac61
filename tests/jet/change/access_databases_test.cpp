// SPDX-License-Identifier: GPL-3.0-or-later
// Table keys added to, then replaced in, the databases that Microsoft Access wrote
// (tests/fixtures/access): keys reads back by libmdb, mdb-reader and the project's reader, every
// other table reads as before, no page of the changed file belongs to two objects, every page
// of another object keeps its bytes, and the map of free pages (inline in most of them, a
// reference map in one) marks none of the pages in use free; a run writes keys into each the
// same way. The file whose map of free pages lists pages that a table uses is refused as
// damaged and kept byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "jet/change/page_ownership.h"
#include "jet/change/table_replacement.h"
#include "jet/format/catalog.h"
#include "jet/format/page_channel.h"
#include "jet/format/usage_map.h"
#include "jet/store/database.h"
#include "platform/error.h"
#include "support/access_databases.h"
#include "support/case_names.h"
#include "support/file_images.h"
#include "support/jet_support.h"
#include "support/keys_table.h"
#include "support/libmdb_reader.h"
#include "support/mdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

using test::accessDatabase;
using test::keyRows;
using test::keysTable;
using test::projectKeys;
using test::writeImage;

const std::vector<std::u16string> kKeys{u"AB1  CD2  ", u"OKL  VLM  ", u"PRG  BAL  "};
const std::vector<std::string> kKeysRead{"AB1  CD2  ", "OKL  VLM  ", "PRG  BAL  "};

// The file whose map of free pages lies: it lists as free the pages of Table1.
constexpr const char* kLyingMap = "testRefGlobalV2000+freeTable1";
// Table1's pages there, which its map of free pages marks free.
const std::vector<std::uint32_t> kTable1Pages{26, 27, 28};

change::PageOwnership ownershipOf(format::PageReader& pages) {
    const format::FileTable catalog = format::readCatalogDefinition(pages);
    return change::PageOwnership(pages, catalog, format::catalogEntries(pages, catalog));
}

std::vector<std::string> sorted(std::vector<std::string> values) {
    std::sort(values.begin(), values.end());
    return values;
}

std::vector<std::string> libmdbKeys(const std::filesystem::path& file) {
    std::vector<std::string> keys;
    for (const auto& row : test::readWithLibmdb(file, "keys").rows) keys.push_back(std::get<std::string>(row.at(0)));
    return sorted(keys);
}

// The change of `before` into `after`: no page belongs to two objects; each page that an
// object other than keys, the catalog and the permissions owned (or page 0) keeps its bytes;
// the map of free pages (page 1, its bitmap pages) marks no page in use free.
void expectOwnershipKept(const format::Bytes& before, const format::Bytes& after) {
    format::PageReader oldPages(before, "old.mdb"), newPages(after, "new.mdb");
    const change::PageOwnership old = ownershipOf(oldPages), now = ownershipOf(newPages);
    EXPECT_EQ(now.sharedPages(), "");
    const auto oldCount = static_cast<std::uint32_t>(before.size() / format::kPageSize);
    for (std::uint32_t page = 0; page < oldCount; ++page) {
        const std::string owner = old.ownerOf(page);
        if (owner.empty() || owner == "table keys" || owner == "table MSysObjects" || owner == "table MSysACEs" ||
            owner == "usage maps" || (owner == "the file itself" && page != format::kDatabaseDefinitionPage))
            continue;
        EXPECT_TRUE(std::equal(before.begin() + page * format::kPageSize, before.begin() + (page + 1) * format::kPageSize,
                               after.begin() + page * format::kPageSize))
            << "page " << page << " of " << owner << " changed";
    }
    format::PageFile file(after);
    const format::FreePageMap map(file, "new.mdb");
    for (std::uint32_t page = 0; page < file.pageCount(); ++page)
        EXPECT_FALSE(now.isOwned(page) && map.isFree(page)) << "page " << page << " of " << now.ownerOf(page) << " is free";
}

// The two files whose keys other tables refer to with referential integrity: their keys is
// not replaced, and nothing is written.
bool inRelationships(const std::string& name) { return name.find("+keysA") != std::string::npos; }
constexpr const char* kNotReplacedInRelationships = "and a table in a relationship is not replaced";

class AccessDatabases : public ::testing::TestWithParam<std::string> {};

TEST_P(AccessDatabases, TakeKeysAddedAndReplacedAndKeepEveryOtherTable) {
    const std::string& name = GetParam();
    format::Bytes before = accessDatabase(name);
    if (inRelationships(name)) {
        EXPECT_NE(kolmar::test::errorOf([&] { change::replaceTable(before, "nd.mdb", keysTable(), keyRows(kKeys), 45000.0); })
                      .find(kNotReplacedInRelationships),
                  std::string::npos);
        return;
    }
    if (name == kLyingMap) {
        EXPECT_EQ(kolmar::test::errorOf([&] { change::replaceTable(before, "nd.mdb", keysTable(), keyRows(kKeys), 45000.0); }),
                  "The database file 'nd.mdb' is damaged: its map of free pages (page 1) marks free pages that are in use: "
                  "26, 27 and 28 (table Table1); let Microsoft Access compact and repair it, or keep it unchanged with "
                  "kolmar-cli --keep-database.");
        // The same file with a map that tells the truth: a reference map of free pages.
        format::PageFile pages(before);
        format::FreePageMap map(pages, "nd.mdb");
        for (std::uint32_t page : kTable1Pages) map.markUsed(page);
        before = pages.bytes();
    }

    const change::ChangedFile added = change::replaceTable(before, "nd.mdb", keysTable(), keyRows(kKeys), 45000.0);
    EXPECT_FALSE(added.replaced);
    const format::Bytes first = added.applyTo(before);
    expectOwnershipKept(before, first);
    const change::ChangedFile replaced = change::replaceTable(first, "nd.mdb", keysTable(), keyRows({u"XYZ  UVW  "}), 45001.0);
    EXPECT_TRUE(replaced.replaced);
    const format::Bytes second = replaced.applyTo(first);
    expectOwnershipKept(first, second);
    // The pages the replaced keys freed are taken again: the file does not grow.
    EXPECT_EQ(change::replaceTable(second, "nd.mdb", keysTable(), keyRows(kKeys), 45002.0).pageCount, replaced.pageCount);

    kolmar::test::TempDir dir;
    const std::filesystem::path original = dir / "before.mdb", added1 = dir / "added.mdb", replaced1 = dir / "replaced.mdb";
    writeImage(original, before);
    writeImage(added1, first);
    writeImage(replaced1, second);
    EXPECT_EQ(libmdbKeys(added1), kKeysRead);
    EXPECT_EQ(projectKeys(added1), kKeysRead);
    EXPECT_EQ(sorted(test::rowsByMdbReader(added1, "keys")),
              (std::vector<std::string>{"[\"AB1  CD2  \"]", "[\"OKL  VLM  \"]", "[\"PRG  BAL  \"]"}));
    EXPECT_EQ(libmdbKeys(replaced1), std::vector<std::string>{"XYZ  UVW  "});
    EXPECT_EQ(test::rowsByMdbReader(replaced1, "keys"), std::vector<std::string>{"[\"XYZ  UVW  \"]"});
    for (const std::string& table : test::libmdbTables(original)) {
        EXPECT_EQ(test::readWithLibmdb(replaced1, table).rows, test::readWithLibmdb(original, table).rows) << table;
        EXPECT_EQ(test::rowsByMdbReader(replaced1, table), test::rowsByMdbReader(original, table)) << table;
    }
}

// The run's own way: keys created by its command, filled and written into the file, which is
// checked (every other table read whole among the rest) and swapped in; the lying map refused
// at the creation of keys, the file kept byte for byte.
TEST_P(AccessDatabases, TakeKeysFromARunOrAreLeftByteForByte) {
    const std::string& name = GetParam();
    kolmar::test::TempDir dir;
    const std::filesystem::path file = dir / "nd.mdb";
    const format::Bytes before = accessDatabase(name);
    writeImage(file, before);
    const std::string error = kolmar::test::errorOf([&] {
        Database database;
        jet::test::openFile(database, file.string());
        // As a run does: the old keys dropped (a failure ignored), then keys created.
        try {
            database.execute(jet::test::programStatements().crd.commandText);
        } catch (const Error&) {
        }
        database.execute(jet::test::programStatements().crm.commandText);
        for (const std::string& key : kKeysRead) database.appendValue("keys", "klic", key);
        database.writeCreatedTables();
    });
    if (inRelationships(name)) {
        EXPECT_NE(error.find(kNotReplacedInRelationships), std::string::npos) << error;
        EXPECT_EQ(kolmar::test::readFile(file), std::string(before.begin(), before.end()));
        return;
    }
    if (name == kLyingMap) {
        EXPECT_NE(error.find("is damaged: its map of free pages (page 1) marks free pages that are in use"), std::string::npos)
            << error;
        EXPECT_EQ(kolmar::test::readFile(file), std::string(before.begin(), before.end()));
        return;
    }
    EXPECT_EQ(error, "(no error)");
    EXPECT_EQ(libmdbKeys(file), kKeysRead);
    const std::string after = kolmar::test::readFile(file);
    expectOwnershipKept(before, format::Bytes(after.begin(), after.end()));
}

INSTANTIATE_TEST_SUITE_P(Files, AccessDatabases, ::testing::ValuesIn(test::accessDatabaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '+', '_');
                             return name;
                         });

}  // namespace
}  // namespace kolmar::jet
