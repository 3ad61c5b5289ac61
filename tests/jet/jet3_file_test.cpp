// SPDX-License-Identifier: GPL-3.0-or-later
// A Jet 3 (Access 97) file of the region fixture's tables (tests/fixtures/region/tables), built
// page by page after mdbtools' description of the Jet 3 layout (tests/support/jet3_database.h):
// libmdb, the engine and mdb-reader read its tables as they were given, and a table that
// commands create stays in the working store, the file unchanged.

#include <gtest/gtest.h>

#include <filesystem>

#include "jet/store/database.h"
#include "kolmar-mkdb/tsv_tables.h"
#include "support/jet3_database.h"
#include "support/jet_support.h"
#include "support/libmdb_reader.h"
#include "support/mdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet::test {
namespace {

struct Jet3File : testing::Test {
    kolmar::test::TempDir dir;
    std::filesystem::path file = dir / "nd.mdb";
    std::vector<create::TableContents> tables = mkdb::readTsvFolder(kolmar::test::fixture("region/tables"));
    void SetUp() override { writeJet3Database(file, tables); }
};

TEST_F(Jet3File, ItsTablesReadAsGivenThroughLibmdbTheEngineAndMdbReader) {
    EXPECT_EQ(test::libmdbFileInfo(file).jetVersion, 0);
    Database database;
    openFile(database, file.string());
    for (const create::TableContents& table : tables) {
        const test::LibmdbTable read = test::readWithLibmdb(file, table.name);
        EXPECT_EQ(read.rowCount, table.rows.size()) << table.name;
        EXPECT_EQ(read.rows, table.rows) << table.name;
        // The engine holds texts in the ANSI code page; the region's texts are ASCII.
        EXPECT_EQ(database.selectTable(table.name, "")->rows(), table.rows) << table.name;
        // The npm package mdb-reader, which shares nothing with either, reads the same as in the
        // fixture's Jet 4 file.
        if (test::mdbReaderRuns()) {
            EXPECT_EQ(test::rowsByMdbReader(file, table.name),
                      test::rowsByMdbReader(regionDatabase(), table.name))
                << table.name;
        }
    }
}

TEST_F(Jet3File, ACreatedTableStaysInTheWorkingStore) {
    const std::string bytes = kolmar::test::readFile(file);
    Database database;
    openFile(database, file.string());
    EXPECT_TRUE(database.keepsCreatedTables());
    database.execute("CREATE TABLE keys\r\n\t(\r\n\tklic char(10) PRIMARY KEY\r\n\t)  \r\n");
    database.appendValue("keys", "klic", "PRG  BAL");
    database.writeCreatedTables();
    EXPECT_TRUE(database.containsValue("keys", "klic", "PRG  BAL"));
    EXPECT_EQ(kolmar::test::readFile(file), bytes);
}

}  // namespace
}  // namespace kolmar::jet::test
