// SPDX-License-Identifier: GPL-3.0-or-later
// A Jet 3 (Access 97) file: its table definitions are read in Jet 3's layout, and a table that
// commands create stays in the working store, the file unchanged. The file is built here,
// page by page, after the Jet 3 layout of mdbtools' format description (HACKING): 2048-byte
// pages, 18-byte column entries, names with a one-byte length, rows with one-byte counts and
// offsets, texts in the code page.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "jet/database.h"
#include "jet/format/byte_order.h"
#include "jet/format/jet_format.h"
#include "jet/writer/header_page.h"
#include "support/jet_support.h"
#include "support/libmdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet::test {
namespace {

using format::kJet3Layout;
using Bytes = format::Bytes;

constexpr std::size_t kPage = kJet3Layout.pageSize;

struct Jet3Column {
    const char* name;
    format::JetType type;
    std::uint16_t size;  // bytes
};

// A table definition page: counts, the two usage map pointers, the columns and their names.
void writeDefinition(std::uint8_t* page, bool system, const std::vector<Jet3Column>& columns, std::uint32_t rows,
                     std::uint32_t usedPages, std::uint32_t freePages) {
    const format::Layout& l = kJet3Layout;
    page[0] = format::kTableDefinitionPage;
    page[1] = format::kPageMark;
    page[2] = 'V';
    page[3] = 'C';
    format::put32(page + l.tableRowCountOffset, rows);
    page[l.tableTypeOffset] = system ? format::kSystemTable : format::kUserTable;
    std::uint16_t variable = 0, fixedOffset = 0;
    for (const Jet3Column& column : columns)
        if (column.type == format::JetType::Text || column.type == format::JetType::Ole) ++variable;
    format::put16(page + l.maxColumnsOffset, static_cast<std::uint32_t>(columns.size()));
    format::put16(page + l.variableColumnCountOffset, variable);
    format::put16(page + l.columnCountOffset, static_cast<std::uint32_t>(columns.size()));
    format::put32(page + l.usedPagesOffset, usedPages);
    format::put32(page + l.freePagesOffset, freePages);
    std::size_t at = l.definitionBlockSize;
    std::uint16_t nextVariable = 0;
    for (std::size_t i = 0; i < columns.size(); ++i, at += l.columnEntrySize) {
        const bool fixed = columns[i].type != format::JetType::Text && columns[i].type != format::JetType::Ole;
        page[at + l.columnTypeOffset] = static_cast<std::uint8_t>(columns[i].type);
        format::put16(page + at + l.columnNumberOffset, static_cast<std::uint32_t>(i));
        format::put16(page + at + l.columnVariableIndexOffset, fixed ? 0 : nextVariable++);
        format::put16(page + at + l.columnIdOffset, static_cast<std::uint32_t>(i));
        page[at + l.columnFlagsOffset] = static_cast<std::uint8_t>((fixed ? format::kFixedLength : 0) | format::kUpdatable);
        format::put16(page + at + l.columnFixedOffsetOffset, fixed ? fixedOffset : 0);
        format::put16(page + at + l.columnLengthOffset, columns[i].size);
        if (fixed) fixedOffset = static_cast<std::uint16_t>(fixedOffset + columns[i].size);
    }
    for (const Jet3Column& column : columns) {
        page[at++] = static_cast<std::uint8_t>(std::strlen(column.name));
        std::memcpy(page + at, column.name, std::strlen(column.name));
        at += std::strlen(column.name);
    }
    format::put16(page + at, format::kNoColumn);  // no long columns
    at += 2;
    format::put32(page + 8, static_cast<std::uint32_t>(at));
}

// A row of fixed values (little-endian numbers) and variable-length values (NULL when
// empty): column count, fixed area, values, their end, their offsets last first, their count,
// the presence bits.
Bytes jet3Row(const std::vector<Bytes>& fixedValues, const std::vector<std::optional<std::string>>& values) {
    const std::size_t columns = fixedValues.size() + values.size();
    Bytes row{static_cast<std::uint8_t>(columns)};
    for (const Bytes& value : fixedValues) row.insert(row.end(), value.begin(), value.end());
    std::vector<std::uint8_t> offsets;
    Bytes mask((columns + 7) / 8, 0);
    for (std::size_t i = 0; i < columns; ++i) {
        const bool present = i < fixedValues.size() || values[i - fixedValues.size()].has_value();
        if (present) mask[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
    for (const std::optional<std::string>& value : values) {
        offsets.push_back(static_cast<std::uint8_t>(row.size()));
        if (value) row.insert(row.end(), value->begin(), value->end());
    }
    row.push_back(static_cast<std::uint8_t>(row.size()));  // end of the values
    for (std::size_t i = offsets.size(); i-- > 0;) row.push_back(offsets[i]);
    row.push_back(static_cast<std::uint8_t>(values.size()));
    row.insert(row.end(), mask.begin(), mask.end());
    return row;
}

void writeDataPage(std::uint8_t* page, std::uint32_t owner, const std::vector<Bytes>& rows) {
    const format::Layout& l = kJet3Layout;
    page[0] = format::kDataPage;
    page[1] = format::kPageMark;
    format::put32(page + format::kOwnerOffset, owner);
    format::put16(page + l.rowCountOffset, static_cast<std::uint32_t>(rows.size()));
    std::size_t end = kPage;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        end -= rows[i].size();
        std::memcpy(page + end, rows[i].data(), rows[i].size());
        format::put16(page + l.dataPageHeaderSize + 2 * i, static_cast<std::uint32_t>(end));
    }
    format::put16(page + format::kFreeSpaceOffset, static_cast<std::uint32_t>(end - l.dataPageHeaderSize - 2 * rows.size()));
}

Bytes le(std::uint32_t value, std::size_t size) {
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return out;
}

// An inline usage map of the pages given (all below 1024).
Bytes usageMap(const std::vector<std::uint32_t>& pages) {
    Bytes map(format::kInlineMapBitsOffset + 128, 0);
    for (std::uint32_t page : pages) map[format::kInlineMapBitsOffset + page / 8] |= static_cast<std::uint8_t>(1u << (page % 8));
    return map;
}

// Pages: 0 header, 1 free-page map, 2 catalog, 3 usage maps, 4 catalog rows, 5 table config,
// 6 its rows.
Bytes jet3Database() {
    Bytes file(7 * kPage, 0);
    std::uint8_t* header = file.data();
    std::memcpy(header, "\x00\x01\x00\x00Standard Jet DB", 19);
    format::put32(header + format::kVersionOffset, format::kJet3Version);
    format::put16(header + 0x3A, 1033);  // sort order (General)
    format::put16(header + 0x3C, 1252);  // code page
    writer::maskHeaderArea(header, 126);
    writeDataPage(file.data() + kPage, 1, {usageMap({})});
    writeDefinition(file.data() + 2 * kPage, true,
                    {{"Id", format::JetType::Long, 4},
                     {"ParentId", format::JetType::Long, 4},
                     {"Type", format::JetType::Integer, 2},
                     {"Flags", format::JetType::Long, 4},
                     {"Name", format::JetType::Text, 255},
                     {"LvProp", format::JetType::Ole, 0}},
                    1, format::makePointer(3, 0), format::makePointer(3, 1));
    writeDataPage(file.data() + 3 * kPage, 0, {usageMap({4}), usageMap({}), usageMap({6}), usageMap({})});
    writeDataPage(file.data() + 4 * kPage, 2, {jet3Row({le(5, 4), le(0x0F000001, 4), le(1, 2), le(0, 4)}, {"config", std::nullopt})});
    writeDefinition(file.data() + 5 * kPage, false, {{"key", format::JetType::Text, 50}, {"val", format::JetType::Text, 50}},
                    1, format::makePointer(3, 2), format::makePointer(3, 3));
    writeDataPage(file.data() + 6 * kPage, 5, {jet3Row({}, {"CycleName", "1310"})});
    return file;
}

TEST(Jet3File, ItsTablesAreReadAndACreatedTableStaysInTheWorkingStore) {
    kolmar::test::TempDir dir;
    const std::filesystem::path file = dir / "nd.mdb";
    const Bytes bytes = jet3Database();
    kolmar::test::writeFile(file, std::string(bytes.begin(), bytes.end()));

    const std::vector<std::vector<Value>> config{{std::string("CycleName"), std::string("1310")}};
    EXPECT_EQ(writer::test::readWithLibmdb(file, "config").rows, config);
    Database database;
    openFile(database, file.string());
    EXPECT_EQ(database.selectTable("config", "")->rows(), config);

    EXPECT_TRUE(database.keepsCreatedTables());
    database.execute("CREATE TABLE keys\r\n\t(\r\n\tklic char(10) PRIMARY KEY\r\n\t)  \r\n");
    database.appendValue("keys", "klic", "PRG  BAL");
    database.writeCreatedTables();
    EXPECT_TRUE(database.containsValue("keys", "klic", "PRG  BAL"));
    EXPECT_EQ(kolmar::test::readFile(file), std::string(bytes.begin(), bytes.end()));
}

}  // namespace
}  // namespace kolmar::jet::test
