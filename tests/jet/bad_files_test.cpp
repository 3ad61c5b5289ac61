// SPDX-License-Identifier: GPL-3.0-or-later
// Files that are not sound Jet databases: each gives a clear error naming the file, never a
// crash. The damaged copies are made from the region fixture's nd.mdb (written by an
// independent Jet library).

#include <gtest/gtest.h>

#include <random>

#include "jet/store/database.h"
#include "jet/store/dataset.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/jet_support.h"
#include "support/region_tables.h"
#include "support/test_support.h"

namespace kolmar::jet::test {
namespace {

using kolmar::test::readFile;
using kolmar::test::TempDir;
using kolmar::test::writeFile;

constexpr std::size_t kPage = 4096;

// The error of opening `file` and reading every table; empty when all of it succeeds.
std::string failureOf(const std::string& file) {
    try {
        Database database;
        openFile(database, file);
        for (const std::string& table : regionTableNames()) database.selectTable(table, "");
        return {};
    } catch (const Error& error) {
        return error.what();
    }
}

struct BadFile {
    const char* name;
    std::size_t keep;  // bytes of the fixture kept; 0 with `content`
    const char* content;
    const char* expected;  // part of the message
};

void PrintTo(const BadFile& test, std::ostream* os) { *os << test.name; }

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, OpeningFailsWithAMessageNamingTheFile) {
    const BadFile& test = GetParam();
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    if (test.content) {
        writeFile(file, test.content);
    } else {
        writeFile(file, readFile(regionDatabase()).substr(0, test.keep));
    }
    Database database;
    database.setConnectionString(connectionTextFor(file));
    try {
        database.open();
        ADD_FAILURE() << test.name << " opened";
    } catch (const Error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("'" + file + "'"), std::string::npos) << message;
        EXPECT_NE(message.find(test.expected), std::string::npos) << message;
    }
    EXPECT_FALSE(database.connected());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFiles,
    ::testing::Values(
        BadFile{"TextFile", 0, "This is not a database.\r\n", "not a Jet database"},
        BadFile{"EmptyFile", 0, "", "the file is empty"},
        BadFile{"HeaderOnly", 100, nullptr, "not a whole number of 4096-byte pages"},
        BadFile{"OnePage", kPage, nullptr, "ends after 1 page, before its catalog"},
        BadFile{"TwoPages", 2 * kPage, nullptr, "ends after 2 pages, before its catalog"},
        BadFile{"HalfTheFile", 45 * kPage, nullptr, "beyond the end of the file"},
        BadFile{"SignatureOnly", 19, nullptr, "ends inside its header"},
        BadFile{"UnevenCut", 10000, nullptr, "not a whole number of 4096-byte pages"}),
    kolmar::test::ByCaseName());

TEST(BadFile, AccessTwoThousandSevenHeaderIsReportedAsUnsupported) {
    TempDir dir;
    const std::string file = (dir / "nd.accdb").string();
    std::string bytes = readFile(regionDatabase());
    bytes.replace(4, 15, "Standard ACE DB");
    writeFile(file, bytes);
    const std::string message = failureOf(file);
    EXPECT_NE(message.find("Access 2007 or later (ACE) database, which is not supported"), std::string::npos) << message;
    EXPECT_NE(message.find(file), std::string::npos) << message;
}

TEST(BadFile, MissingFileIsNamed) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    EXPECT_EQ(failureOf(file), "Could not find file '" + file + "'.");
    EXPECT_EQ(failureOf((dir / "missing" / "nd.mdb").string()),
              "Could not find file '" + (dir / "missing" / "nd.mdb").string() + "'.");
}

// The page numbers of the data pages of the table whose definition is on `definitionPage`.
std::vector<std::size_t> dataPagesOf(const std::string& bytes, std::uint32_t definitionPage) {
    std::vector<std::size_t> pages;
    for (std::size_t page = 0; page < bytes.size() / kPage; ++page) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + page * kPage);
        const std::uint32_t owner = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<std::uint32_t>(p[7]) << 24);
        if (p[0] == 1 && p[1] == 1 && owner == definitionPage) pages.push_back(page);
    }
    return pages;
}

TEST(BadFile, GarbageDataPageIsReportedWhenTheTableIsRead) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    std::string bytes = readFile(regionDatabase());
    const auto pages = dataPagesOf(bytes, 63);  // the definition page of Waypoints
    ASSERT_FALSE(pages.empty());
    std::mt19937 random(7);
    for (std::size_t i = 0; i < kPage; ++i) bytes[pages[0] * kPage + i] = static_cast<char>(random() | 0x80);
    writeFile(file, bytes);

    Database database;
    openFile(database, file);
    Query wpq(&database);
    wpq.sql = programStatements().wpq.sql;
    try {
        wpq.open();
        ADD_FAILURE() << "read a garbage page";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "The database file '" + file + "' is damaged: page " +
                                                 std::to_string(pages[0]) +
                                                 " of table Waypoints is not a data page; let Microsoft Access "
                                                 "compact and repair it.");
    }
    EXPECT_EQ(database.selectTable("Airports", "")->rows().size(), 22u);  // the other tables still read
}

// A statement's tables are read side by side; the damaged one is named, every time, and the
// others read as before.
TEST(BadFile, AJoinNamesTheDamagedTableAmongTheTablesItReads) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    std::string bytes = readFile(regionDatabase());
    const auto pages = dataPagesOf(bytes, 63);  // Waypoints
    ASSERT_FALSE(pages.empty());
    for (std::size_t i = 0; i < kPage; ++i) bytes[pages.back() * kPage + i] = '\x7F';
    writeFile(file, bytes);

    Database database;
    openFile(database, file);
    const std::string join =
        "select count(*) from Airways, Waypoints, AirwayLegs where AirwayLegs.AirwayID = Airways.ID and "
        "AirwayLegs.Waypoint1ID = Waypoints.ID";
    const std::string expected = "The database file '" + file + "' is damaged: page " +
                                 std::to_string(pages.back()) + " of table Waypoints is not a data page; let Microsoft Access compact and repair it.";
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            database.select(join);
            ADD_FAILURE() << "read a garbage page";
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), expected);
        }
    }
    EXPECT_EQ(database.selectTable("AirwayLegs", "")->rowCount(), regionTable("AirwayLegs").rows.size());
    EXPECT_EQ(database.selectTable("Airways", "")->rowCount(), regionTable("Airways").rows.size());
}

TEST(BadFile, GarbledRowsOfADataPageAreReported) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    std::string bytes = readFile(regionDatabase());
    const auto pages = dataPagesOf(bytes, 63);
    ASSERT_FALSE(pages.empty());
    // The page header stays; the row table and the rows become garbage.
    std::mt19937 random(11);
    for (std::size_t i = 14; i < kPage; ++i) bytes[pages[0] * kPage + i] = static_cast<char>(random());
    writeFile(file, bytes);
    const std::string message = failureOf(file);
    EXPECT_NE(message.find("The database file '" + file + "' is damaged: "), std::string::npos) << message;
    EXPECT_NE(message.find("Waypoints"), std::string::npos) << message;
}

// Every page of the file in turn overwritten with garbage: opening and reading every table
// either works (the damage hit data that cannot be told from good data) or fails with an
// error naming the file; it never crashes.
TEST(BadFile, AnyGarbagePageGivesDataOrAnErrorNamingTheFile) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    const std::string original = readFile(regionDatabase());
    std::mt19937 random(3);
    int failures = 0;
    for (std::size_t page = 0; page < original.size() / kPage; ++page) {
        for (bool keepHeader : {false, true}) {
            std::string bytes = original;
            for (std::size_t i = keepHeader ? 8 : 0; i < kPage; ++i)
                bytes[page * kPage + i] = static_cast<char>(random());
            writeFile(file, bytes);
            const std::string message = failureOf(file);
            if (message.empty()) continue;
            ++failures;
            EXPECT_NE(message.find(file), std::string::npos) << "page " << page << ": " << message;
        }
    }
    EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace kolmar::jet::test
