// SPDX-License-Identifier: GPL-3.0-or-later
// A replaced table keeps the properties that still apply (object_properties.h): the chunks of
// the columns it no longer has and its own properties written against its old columns go; on
// a table of a file Microsoft Access wrote (tests/fixtures/access-relationship), the catalog
// row's properties shrink where they lie, every other row of the catalog reads as before, and
// the change passes the check of the changed file.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

#include "jet/change/database_file_change.h"
#include "jet/change/table_replacement.h"
#include "jet/create/jet_writer.h"
#include "jet/format/catalog.h"
#include "jet/format/data_page.h"
#include "jet/format/object_properties.h"
#include "jet/format/page_channel.h"
#include "jet/format/usage_map.h"
#include "platform/error.h"
#include "support/keys_table.h"
#include "support/libmdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

using test::keyRows;
using test::keysTable;

void append16(format::Bytes& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void append32(format::Bytes& out, std::size_t value) {
    append16(out, value & 0xFFFF);
    append16(out, value >> 16);
}
void appendName(format::Bytes& out, const std::u16string& name) {
    append16(out, 2 * name.size());
    for (char16_t c : name) append16(out, c);
}

// A chunk of kind `kind` around `body`.
format::Bytes chunk(std::uint16_t kind, const format::Bytes& body) {
    format::Bytes out;
    append32(out, 6 + body.size());
    append16(out, kind);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A chunk of values of the column `column` (empty: the object's own), each value one byte
// named by its index in the name list.
format::Bytes valuesChunk(const std::u16string& column, const std::vector<std::size_t>& names) {
    format::Bytes body;
    append32(body, column.empty() ? 6 : 4 + 2 + 2 * column.size());
    if (column.empty()) append16(body, 0);
    else appendName(body, column);
    for (std::size_t name : names) {
        append16(body, 9);
        body.push_back(0);     // flag
        body.push_back(2);     // Byte
        append16(body, name);  // index of its name
        append16(body, 1);
        body.push_back(0x2A);
    }
    return chunk(column.empty() ? 0x00 : 0x01, body);
}

// Names: 0 Orientation, 1 NameMap, 2 ColumnWidth, 3 OrderBy.
format::Bytes properties(const std::vector<format::Bytes>& valueChunks) {
    format::Bytes names;
    for (const char16_t* name : {u"Orientation", u"NameMap", u"ColumnWidth", u"OrderBy"}) appendName(names, name);
    format::Bytes out{'M', 'R', '2', 0};
    const format::Bytes list = chunk(0x80, names);
    out.insert(out.end(), list.begin(), list.end());
    for (const format::Bytes& values : valueChunks) out.insert(out.end(), values.begin(), values.end());
    return out;
}

TEST(ReplacedTableProperties, KeepWhatStillAppliesAndDropWhatNamesTheOldColumns) {
    const format::Bytes before = properties({valuesChunk(u"", {0, 1, 3}), valuesChunk(u"old", {2}), valuesChunk(u"Klic", {2})});
    const std::optional<format::Bytes> after = format::propertiesForReplacedTable(before, {{u"old", false}, {u"klic", true}});
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*after, properties({valuesChunk(u"", {0}), valuesChunk(u"Klic", {2})}));
    // Nothing to drop: left as it is.
    EXPECT_FALSE(format::propertiesForReplacedTable(*after, {{u"klic", true}}).has_value());
}

TEST(ReplacedTableProperties, ABlockThatDoesNotReadWholeIsLeftAsItIs) {
    format::Bytes before = properties({valuesChunk(u"", {0, 1}), valuesChunk(u"old", {2})});
    const std::vector<format::ColumnKept> columns{{u"old", false}};
    for (std::size_t cut : {std::size_t{3}, std::size_t{9}, before.size() - 1}) {
        const format::Bytes shorter(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(format::propertiesForReplacedTable(shorter, columns).has_value()) << cut;
    }
    before[0] = 'K';  // not Jet 4's mark
    EXPECT_FALSE(format::propertiesForReplacedTable(before, columns).has_value());
}

// Three rows on a data page; the middle one shrinks: every row reads as it should, and the
// page's free space grows by what it gave up.
TEST(ReplacedTableProperties, AShrunkRowKeepsItsNeighboursWhole) {
    format::PageFile file;
    while (file.pageCount() < 4) file.allocate();
    format::startDataPage(file.page(3), 2);
    const std::vector<format::Bytes> rows{format::Bytes(40, 0x11), format::Bytes(60, 0x22), format::Bytes(30, 0x33)};
    for (const format::Bytes& row : rows) ASSERT_TRUE(format::addRowToPage(file, 3, row).has_value());
    const std::uint32_t freeBefore = format::get16(file.page(3).data() + format::kFreeSpaceOffset);
    const format::Bytes shorter(25, 0x44);
    ASSERT_TRUE(format::shrinkRow(file.page(3), 1, shorter));
    EXPECT_EQ(format::get16(file.page(3).data() + format::kFreeSpaceOffset), freeBefore + 35);
    const format::PageBuffer page(file.page(3).begin(), file.page(3).end());
    for (unsigned r = 0; r < 3; ++r) {
        format::RowPlace place;
        ASSERT_TRUE(format::findRow(format::kLayout, page, r, place));
        EXPECT_EQ(format::Bytes(page.begin() + static_cast<std::ptrdiff_t>(place.start), page.begin() + static_cast<std::ptrdiff_t>(place.end)),
                  r == 1 ? shorter : rows[r])
            << "row " << r;
    }
    EXPECT_FALSE(format::shrinkRow(file.page(3), 1, format::Bytes(26, 0)));  // longer than the row
}

// The catalog as mdb-export gives it, its long values in hexadecimal: each row's line by name.
std::map<std::string, std::string> catalogLines(const std::filesystem::path& file) {
    const test::CommandResult exported = test::runCommand("mdb-export -b hex " + test::quoted(file) + " MSysObjects");
    EXPECT_EQ(exported.status, 0);
    std::map<std::string, std::string> lines;
    std::istringstream in(exported.output);
    for (std::string line; std::getline(in, line);) {
        const std::size_t name = line.find(",\"");
        if (name != std::string::npos) lines[line.substr(name, line.find('"', name + 2) - name)] += line + "\n";
    }
    return lines;
}

format::Bytes hexBytes(const std::string& text) {
    format::Bytes out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

// The LvProp of a catalog line (the last long hexadecimal field).
format::Bytes lvPropOf(const std::string& line) {
    const std::size_t mark = line.find("\"4D523200");  // "MR2\0"
    if (mark == std::string::npos) return {};
    return hexBytes(line.substr(mark + 1, line.find('"', mark + 1) - mark - 1));
}

TEST(ReplacedTableProperties, AnAccessTablesPropertiesShrinkWhereTheyLie) {
    kolmar::test::TempDir dir;
    const std::filesystem::path file = dir / "nd.mdb";
    std::filesystem::copy_file(kolmar::test::fixture("access-relationship/testPromotionV2000.mdb"), file);
    const std::map<std::string, std::string> before = catalogLines(file);
    const format::Bytes oldProperties = lvPropOf(before.at(",\"jobDB1"));
    ASSERT_EQ(oldProperties.size(), 2553u);

    change::FileChangeLock lock;
    EXPECT_EQ(change::replaceTableInFile(file.string(), file.string(), keysTable("jobDB1"), keyRows({u"PRG  BAL  "}), lock), "");

    const std::map<std::string, std::string> after = catalogLines(file);
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, line] : before)
        if (name != ",\"jobDB1") {
            EXPECT_EQ(after.at(name), line) << name;
        }
    const format::Bytes newProperties = lvPropOf(after.at(",\"jobDB1"));
    // Its own properties but the name map, filter, order and validation; no column's.
    EXPECT_LT(newProperties.size(), 800u);
    EXPECT_GT(newProperties.size(), 200u);
    EXPECT_FALSE(format::propertiesForReplacedTable(newProperties, {{u"ID", false}, {u"JobName", false}}).has_value());
    const std::optional<format::Bytes> expected = format::propertiesForReplacedTable(
        oldProperties, {{u"ID", false}, {u"MainNumber", false}, {u"PhaseNumber", false}, {u"FullNumber", false},
                        {u"JobName", false}, {u"PrevailingWage", false}, {u"JobType", false}, {u"Department", false},
                        {u"PulledBy", false}, {u"RequestBy", false}});
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(newProperties, *expected);
    EXPECT_EQ(test::readWithLibmdb(file, "jobDB1").rows, (std::vector<std::vector<jet::Value>>{{std::string("PRG  BAL  ")}}));
}

// Where a table's catalog row lies (its row pointer, a moved row followed, as the writer and
// Access leave none) and where its LvProp is in it: the column's number (its bit of the null
// mask) and its place among the variable values; `reference` the page offset of its 12-byte
// reference (0 when NULL).
struct CatalogProperties {
    std::uint32_t row = 0;
    std::size_t number = 0;
    std::size_t variableIndex = 0;
    std::size_t reference = 0;
};

CatalogProperties catalogProperties(const format::Bytes& image, const std::string& table) {
    format::PageReader pages(image, "nd.mdb");
    const format::FileTable catalog = format::readCatalogDefinition(pages);
    CatalogProperties found;
    for (const format::CatalogEntry& entry : format::catalogEntries(pages, catalog))
        if (entry.name == table) found.row = entry.pointer;
    for (const format::ColumnDefinition& column : catalog.columns)
        if (column.name == "LvProp") {
            found.number = static_cast<std::size_t>(column.number);
            found.variableIndex = static_cast<std::size_t>(column.variableIndex);
        }
    EXPECT_NE(found.row, 0u) << "no catalog row of " << table;
    const format::PageBuffer page(image.begin() + static_cast<std::ptrdiff_t>(std::size_t{format::pointerPage(found.row)} * format::kPageSize),
                                  image.begin() + static_cast<std::ptrdiff_t>(std::size_t{format::pointerPage(found.row) + 1} * format::kPageSize));
    format::RowPlace place;
    EXPECT_TRUE(format::findRow(format::kLayout, page, format::pointerRow(found.row), place));
    const std::size_t columns = format::get16(page.data() + place.start);
    const std::size_t maskStart = place.end - (columns + 7) / 8;
    if ((page[maskStart + found.number / 8] >> (found.number % 8)) & 1)
        found.reference = place.start + format::get16(page.data() + maskStart - 4 - 2 * found.variableIndex);
    return found;
}

// Makes row `row` of a data page `bytes`, longer than it: the rows below move down (the test's
// way to give a catalog row properties kept in the row, as Access keeps short ones).
void growRow(format::Page& page, unsigned row, const format::Bytes& bytes) {
    const std::size_t table = format::kLayout.dataPageHeaderSize;
    const std::size_t count = format::get16(page.data() + format::kLayout.rowCountOffset);
    const auto startOf = [&](std::size_t r) -> std::size_t { return format::get16(page.data() + table + 2 * r) & format::kRowOffsetMask; };
    const std::size_t start = startOf(row), end = row == 0 ? format::kPageSize : startOf(row - 1);
    const std::size_t grown = bytes.size() - (end - start);
    const std::size_t lowest = startOf(count - 1);
    ASSERT_GE(lowest - grown, table + 2 * count);
    std::memmove(page.data() + lowest - grown, page.data() + lowest, start - lowest);
    std::copy(bytes.begin(), bytes.end(), page.begin() + static_cast<std::ptrdiff_t>(end - bytes.size()));
    for (std::size_t r = row; r < count; ++r) format::put16(page.data() + table + 2 * r, static_cast<std::uint32_t>(startOf(r) - grown));
    format::put16(page.data() + format::kFreeSpaceOffset, static_cast<std::uint32_t>(format::get16(page.data() + format::kFreeSpaceOffset) - grown));
}

// A table keys of two columns whose catalog row keeps its properties in the row: replaced by
// the one-column keys, its row loses the old column's and the name map, and every other row
// of the catalog reads as before.
TEST(ReplacedTableProperties, PropertiesKeptInTheCatalogRowShrinkThere) {
    create::DatabaseWriter writer;
    writer.setTimestamp(0);
    writer.addTable({"config", {{"key", ColumnType::Text, 50}}, {{std::string("CycleName")}}, ""});
    writer.addTable({"keys", {{"klic", ColumnType::Text, 10}, {"old", ColumnType::Long}}, {{std::string("A"), std::int64_t{1}}}, "klic"});
    format::Bytes image = writer.build();
    const format::Bytes kept = properties({valuesChunk(u"", {0}), valuesChunk(u"klic", {2})});
    const format::Bytes given = properties({valuesChunk(u"", {0, 1, 3}), valuesChunk(u"old", {2}), valuesChunk(u"klic", {2})});

    // The catalog row of keys, given `given` as its LvProp, kept in the row after its 12-byte
    // reference.
    kolmar::test::TempDir dir;
    const std::filesystem::path file = dir / "nd.mdb";
    kolmar::test::writeFile(file, std::string(image.begin(), image.end()));
    std::map<std::string, std::string> before = catalogLines(file);
    {
        const CatalogProperties at = catalogProperties(image, "keys");
        format::Page& page = *reinterpret_cast<format::Page*>(image.data() + std::size_t{format::pointerPage(at.row)} * format::kPageSize);
        const format::PageBuffer buffer(page.begin(), page.end());
        format::RowPlace place;
        ASSERT_TRUE(format::findRow(format::kLayout, buffer, format::pointerRow(at.row), place));
        format::Bytes row(buffer.begin() + static_cast<std::ptrdiff_t>(place.start), buffer.begin() + static_cast<std::ptrdiff_t>(place.end));
        const std::size_t columns = format::get16(row.data());
        const std::size_t maskStart = row.size() - (columns + 7) / 8;
        const std::size_t variables = format::get16(row.data() + maskStart - 2);
        const std::size_t offset = format::get16(row.data() + maskStart - 4 - 2 * at.variableIndex);
        format::Bytes value;
        append32(value, given.size() | format::kInlineLongValue);
        append32(value, 0);
        append32(value, 0);
        value.insert(value.end(), given.begin(), given.end());
        row.insert(row.begin() + static_cast<std::ptrdiff_t>(offset), value.begin(), value.end());
        const std::size_t grownMask = maskStart + value.size();
        for (std::size_t k = at.variableIndex + 1; k <= variables; ++k)
            format::put16(row.data() + grownMask - 4 - 2 * k, format::get16(row.data() + grownMask - 4 - 2 * k) + static_cast<std::uint32_t>(value.size()));
        row[grownMask + at.number / 8] |= static_cast<std::uint8_t>(1 << (at.number % 8));
        growRow(page, format::pointerRow(at.row), row);
    }
    kolmar::test::writeFile(file, std::string(image.begin(), image.end()));
    before = catalogLines(file);
    ASSERT_EQ(lvPropOf(before.at(",\"keys")), given);

    const change::ChangedFile changed = change::replaceTable(image, "nd.mdb", keysTable(), keyRows({u"PRG  BAL  "}), 45000.0);
    const format::Bytes after = changed.applyTo(image);
    kolmar::test::writeFile(file, std::string(after.begin(), after.end()));
    const std::map<std::string, std::string> lines = catalogLines(file);
    EXPECT_EQ(lvPropOf(lines.at(",\"keys")), kept);
    for (const auto& [name, line] : before)
        if (name != ",\"keys") {
            EXPECT_EQ(lines.at(name), line) << name;
        }
    EXPECT_EQ(test::readWithLibmdb(file, "keys").rows, (std::vector<std::vector<jet::Value>>{{std::string("PRG  BAL  ")}}));
    EXPECT_EQ(test::readWithLibmdb(file, "config").rows, (std::vector<std::vector<jet::Value>>{{std::string("CycleName")}}));
}

// The properties of the Access table kept in a chain of two long-value rows (its one row cut
// in two, as Jet keeps a value longer than a page, after `cut` bytes): what is kept fills the
// rows in order; a row it no longer reaches is left empty and deleted.
class ChainedProperties : public ::testing::TestWithParam<bool> {};

TEST_P(ChainedProperties, ShrinkIntoTheFirstRows) {
    const bool firstRowHoldsAll = GetParam();
    const std::string fixture = kolmar::test::readFile(kolmar::test::fixture("access-relationship/testPromotionV2000.mdb"));
    format::Bytes image(fixture.begin(), fixture.end());
    const CatalogProperties at = catalogProperties(image, "jobDB1");
    ASSERT_NE(at.reference, 0u);
    std::uint8_t* reference = image.data() + std::size_t{format::pointerPage(at.row)} * format::kPageSize + at.reference;
    ASSERT_EQ(format::get32(reference) & ~format::kLongValueLengthMask, format::kSingleRowLongValue);
    const std::size_t length = format::get32(reference) & format::kLongValueLengthMask;
    const std::uint32_t first = format::get32(reference + 4);
    format::PageFile file(image);
    const format::Page& lval = std::as_const(file).page(format::pointerPage(first));
    const format::PageBuffer buffer(lval.begin(), lval.end());
    format::RowPlace place;
    ASSERT_TRUE(format::findRow(format::kLayout, buffer, format::pointerRow(first), place));
    const format::Bytes value(buffer.begin() + static_cast<std::ptrdiff_t>(place.start), buffer.begin() + static_cast<std::ptrdiff_t>(place.end));
    ASSERT_EQ(value.size(), length);
    // The second half on a long-value page of its own (in use in the map of free pages), then
    // the first half pointing to it.
    const std::size_t half = firstRowHoldsAll ? length / 2 : 200;
    const std::uint32_t secondPage = file.allocate();
    format::startDataPage(file.page(secondPage), format::kLongValueOwner);
    format::FreePageMap(file, "nd.mdb").markUsed(secondPage);
    format::Bytes second(4, 0);
    second.insert(second.end(), value.begin() + static_cast<std::ptrdiff_t>(half), value.end());
    const std::optional<format::RowPointer> secondRow = format::addRowToPage(file, secondPage, second);
    ASSERT_TRUE(secondRow.has_value());
    format::Bytes firstRow(4, 0);
    format::put32(firstRow.data(), secondRow->encoded());
    firstRow.insert(firstRow.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(half));
    ASSERT_TRUE(format::shrinkRow(file.page(format::pointerPage(first)), format::pointerRow(first), firstRow));
    format::put32(file.page(format::pointerPage(at.row)).data() + at.reference, static_cast<std::uint32_t>(length));
    image.resize(std::size_t{file.pageCount()} * format::kPageSize);
    for (std::uint32_t page : file.changedPages())
        std::copy(std::as_const(file).page(page).begin(), std::as_const(file).page(page).end(),
                  image.begin() + static_cast<std::ptrdiff_t>(std::size_t{page} * format::kPageSize));

    kolmar::test::TempDir dir;
    const std::filesystem::path path = dir / "nd.mdb";
    kolmar::test::writeFile(path, std::string(image.begin(), image.end()));
    const std::map<std::string, std::string> before = catalogLines(path);
    ASSERT_EQ(lvPropOf(before.at(",\"jobDB1")), value) << "the chain does not read back";

    const change::ChangedFile changed = change::replaceTable(image, "nd.mdb", keysTable("jobDB1"), keyRows({u"PRG  BAL  "}), 45000.0);
    const format::Bytes after = changed.applyTo(image);
    kolmar::test::writeFile(path, std::string(after.begin(), after.end()));
    const std::map<std::string, std::string> lines = catalogLines(path);
    const format::Bytes kept = lvPropOf(lines.at(",\"jobDB1"));
    EXPECT_EQ(kept.size() < half, firstRowHoldsAll);
    EXPECT_FALSE(format::propertiesForReplacedTable(kept, {{u"ID", false}, {u"JobName", false}}).has_value());
    for (const auto& [name, line] : before)
        if (name != ",\"jobDB1") {
            EXPECT_EQ(lines.at(name), line) << name;
        }
    // The second row: empty and deleted when the first holds all.
    const std::uint8_t* entry = after.data() + std::size_t{secondPage} * format::kPageSize + format::kLayout.dataPageHeaderSize + 2 * secondRow->row;
    EXPECT_EQ((format::get16(entry) & format::kDeletedRow) != 0, firstRowHoldsAll);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChainedProperties, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "TheFirstRowHoldsAll" : "BothRowsHoldPart";
                         });

}  // namespace
}  // namespace kolmar::jet
