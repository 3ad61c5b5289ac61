// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged table definitions and long values: the reader checks what it takes from a table's
// definition (counts, column numbers, name lengths and names) and follows a long value's chain
// of rows only once through each row, and says what it found wrong. The damaged files are
// small databases made by the project's writer, changed in one field.

#include <gtest/gtest.h>

#include <cstring>

#include "jet/store/database.h"
#include "jet/format/byte_order.h"
#include "jet/format/jet_format.h"
#include "jet/create/jet_writer.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/jet_support.h"
#include "support/test_support.h"

namespace kolmar::jet::test {
namespace {

using format::kJet4Layout;
using kolmar::test::readFile;
using kolmar::test::TempDir;
using kolmar::test::writeFile;

// The writer puts the definition of the first user table on the first page after the system
// tables.
constexpr std::uint32_t kFirstTablePage = 7;

std::uint8_t* pageOf(std::string& bytes, std::uint32_t page) {
    return reinterpret_cast<std::uint8_t*>(bytes.data()) + page * format::kJet4Layout.pageSize;
}

// The error of opening `bytes` as nd.mdb and reading every row of table `table`.
std::string failureOf(const TempDir& dir, const std::string& bytes, const std::string& table) {
    const std::string file = (dir / "nd.mdb").string();
    writeFile(file, bytes);
    try {
        Database database;
        openFile(database, file);
        database.selectTable(table, "");
        return {};
    } catch (const Error& error) {
        return error.what();
    }
}

// Table ILSes with the columns ID, Freq and Name (ID its primary key).
std::string ilsDatabase() {
    create::DatabaseWriter writer;
    writer.setTimestamp(0);
    writer.addTable({"ILSes",
                     {{"ID", ColumnType::Long}, {"Freq", ColumnType::Long}, {"Name", ColumnType::Text, 20}},
                     {{std::int64_t{1}, std::int64_t{11030}, std::string("OKL")}},
                     "ID"});
    const format::Bytes bytes = writer.build();
    return std::string(bytes.begin(), bytes.end());
}

// Places in the definition of ILSes.
struct Definition {
    std::uint8_t* page;
    std::size_t columns;  // the first column entry
    std::size_t names;    // the first name's length
    std::size_t nameAt(int column) const {  // the length field of a column's name (from 0)
        std::size_t at = names;
        for (int i = 0; i < column; ++i) at += 2 + format::get16(page + at);
        return at;
    }
};

Definition definitionOf(std::string& bytes) {
    Definition definition;
    definition.page = pageOf(bytes, kFirstTablePage);
    const std::size_t columnCount = format::get16(definition.page + format::kJet4Layout.columnCountOffset);
    const std::size_t indexes = format::get32(definition.page + format::kJet4Layout.realIndexCountOffset);
    definition.columns = format::kJet4Layout.definitionBlockSize + indexes * format::kJet4Layout.realIndexCountsSize;
    definition.names = definition.columns + columnCount * format::kJet4Layout.columnEntrySize;
    return definition;
}

struct DamagedDefinition {
    const char* name;
    void (*damage)(const Definition&);
    const char* expected;  // after "is damaged: the definition of table ILSes "
};

void PrintTo(const DamagedDefinition& test, std::ostream* os) { *os << test.name; }

class DamagedDefinitions : public ::testing::TestWithParam<DamagedDefinition> {};

TEST_P(DamagedDefinitions, AreRefusedNamingWhatIsWrong) {
    TempDir dir;
    std::string bytes = ilsDatabase();
    ASSERT_EQ(failureOf(dir, bytes, "ILSes"), "");
    GetParam().damage(definitionOf(bytes));
    EXPECT_EQ(failureOf(dir, bytes, "ILSes"), "The database file '" + (dir / "nd.mdb").string() +
                                                  "' is damaged: the definition of table ILSes " +
                                                  GetParam().expected + "; let Microsoft Access compact and repair it.");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDefinitions,
    ::testing::Values(
        // The first name's length takes in the second name's length field and name, so that
        // the names run together.
        DamagedDefinition{"NamesRunTogether",
                          [](const Definition& d) {
                              const std::size_t first = d.nameAt(0);
                              const std::size_t second = d.nameAt(1);
                              format::put16(d.page + first, static_cast<std::uint32_t>(
                                                                second - first - 2 + 2 + format::get16(d.page + second)));
                          },
                          "gives column 1 a name with control characters"},
        DamagedDefinition{"NameBeyondTheEnd",
                          [](const Definition& d) { format::put16(d.page + d.nameAt(2), 0xFFF0); },
                          "gives column 3 a name of 65520 bytes, beyond the end of the definition"},
        DamagedDefinition{"OddNameLength", [](const Definition& d) { format::put16(d.page + d.nameAt(0), 3); },
                          "gives column 1 a name of an odd number of bytes (3)"},
        DamagedDefinition{"EmptyName", [](const Definition& d) { format::put16(d.page + d.nameAt(1), 0); },
                          "gives column 2 an empty name"},
        // "Name" becomes "FREQ", the name of the column before it in another letter case.
        DamagedDefinition{"TwoColumnsOfOneName",
                          [](const Definition& d) {
                              const std::uint8_t freq[] = {'F', 0, 'R', 0, 'E', 0, 'Q', 0};
                              std::memcpy(d.page + d.nameAt(2) + 2, freq, sizeof freq);
                          },
                          "has two columns named FREQ"},
        DamagedDefinition{"TooManyColumns",
                          [](const Definition& d) { format::put16(d.page + format::kJet4Layout.columnCountOffset, 300); },
                          "lists 300 columns"},
        DamagedDefinition{"ColumnsBeyondThePage",
                          [](const Definition& d) { format::put16(d.page + format::kJet4Layout.columnCountOffset, 200); },
                          "lists 200 columns and 1 indexes, more than its 4096 bytes hold"},
        DamagedDefinition{"IndexesBeyondThePage",
                          [](const Definition& d) {
                              format::put32(d.page + format::kJet4Layout.logicalIndexCountOffset, 200);
                          },
                          "lists 200 indexes, more than its bytes hold"},
        DamagedDefinition{"TwoColumnsOfOneNumber",
                          [](const Definition& d) {
                              format::put16(d.page + d.columns + format::kJet4Layout.columnEntrySize +
                                                format::kJet4Layout.columnNumberOffset,
                                            0);
                          },
                          "gives column 2 the impossible number 0"}),
    kolmar::test::ByCaseName());

// The region fixture's ILSes (written by an independent Jet library) with its first column's
// name run into the next.
TEST(DamagedDefinition, RegionIlsesWithNamesRunTogetherIsRefused) {
    TempDir dir;
    std::string bytes = readFile(regionDatabase());
    // The definition page of ILSes: the one that names its column GsAngle.
    const std::u16string marker = u"GsAngle";
    std::uint32_t page = 0;
    for (std::uint32_t p = 0; p < bytes.size() / format::kJet4Layout.pageSize && page == 0; ++p) {
        const std::uint8_t* at = pageOf(bytes, p);
        if (at[0] != format::kTableDefinitionPage) continue;
        const std::string_view content(reinterpret_cast<const char*>(at), format::kJet4Layout.pageSize);
        if (content.find(std::string_view(reinterpret_cast<const char*>(marker.data()), 2 * marker.size())) !=
            std::string_view::npos)
            page = p;
    }
    ASSERT_NE(page, 0u) << "no definition page names GsAngle";
    std::uint8_t* at = pageOf(bytes, page);
    const std::size_t columnCount = format::get16(at + format::kJet4Layout.columnCountOffset);
    const std::size_t indexes = format::get32(at + format::kJet4Layout.realIndexCountOffset);
    const std::size_t names = format::kJet4Layout.definitionBlockSize + indexes * format::kJet4Layout.realIndexCountsSize +
                              columnCount * format::kJet4Layout.columnEntrySize;
    format::put16(at + names, format::get16(at + names) + 2);
    const std::string message = failureOf(dir, bytes, "ILSes");
    EXPECT_EQ(message.rfind("The database file '" + (dir / "nd.mdb").string() +
                                "' is damaged: the definition of table ILSes gives column 1 ",
                            0),
              0u)
        << message;
}

// A long text of three rows of long-value pages whose last row points back to the first,
// with a declared length that the chain never reaches.
TEST(DamagedLongValue, AChainThatComesBackToARowIsRefusedAtTheFirstRowPassedTwice) {
    create::DatabaseWriter writer;
    writer.setTimestamp(0);
    writer.addTable({"Notes", {{"ID", ColumnType::Long}, {"Body", ColumnType::Memo}},
                     {{std::int64_t{1}, std::string(5000, 'x')}}, "ID"});
    const format::Bytes built = writer.build();
    std::string bytes(built.begin(), built.end());

    std::vector<std::uint32_t> longValuePages;
    for (std::uint32_t p = 0; p < bytes.size() / format::kJet4Layout.pageSize; ++p) {
        const std::uint8_t* at = pageOf(bytes, p);
        if (at[0] == format::kDataPage && format::get32(at + format::kOwnerOffset) == format::kLongValueOwner)
            longValuePages.push_back(p);
    }
    // The table's long values come before the system tables'; the chain is written from its
    // end, so its last row comes first.
    ASSERT_GE(longValuePages.size(), 3u);
    longValuePages.resize(3);
    const std::uint32_t head = format::makePointer(longValuePages.back(), 0);
    std::uint8_t* tail = pageOf(bytes, longValuePages.front());
    format::put32(tail + format::get16(tail + format::kJet4Layout.dataPageHeaderSize), head);

    // The row's reference to the chain: its length, then the pointer to the first row.
    std::uint8_t* data = pageOf(bytes, kFirstTablePage + 1);
    while (format::get32(data + format::kOwnerOffset) != kFirstTablePage) data += format::kJet4Layout.pageSize;
    std::uint8_t* reference = nullptr;
    for (std::size_t i = 4; i + 4 <= format::kJet4Layout.pageSize && !reference; ++i)
        if (format::get32(data + i) == head) reference = data + i - 4;
    ASSERT_NE(reference, nullptr);
    format::put32(reference, 1000000);

    TempDir dir;
    EXPECT_EQ(failureOf(dir, bytes, "Notes"),
              "The database file '" + (dir / "nd.mdb").string() +
                  "' is damaged: a long text of column Body of table Notes runs in a circle: it comes back to "
                  "row 0 of page " +
                  std::to_string(longValuePages.back()) + "; let Microsoft Access compact and repair it.");
}

}  // namespace
}  // namespace kolmar::jet::test
