// SPDX-License-Identifier: GPL-3.0-or-later
// The index pages the writer builds, read page by page: the tree from the root the table
// definition names, the leaf chain, the order of the keys and the rows they point to.

#include <gtest/gtest.h>

#include <stdexcept>
#include <map>
#include <set>

#include "jet/writer/jet_writer.h"
#include "jet/writer/page_file.h"
#include "jet/writer/system_catalog.h"
#include "support/case_names.h"
#include "support/libmdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet::writer {
namespace {

struct FilePages {
    Bytes bytes;
    explicit FilePages(const std::filesystem::path& file) {
        const std::string text = kolmar::test::readFile(file);
        bytes.assign(text.begin(), text.end());
    }
    const std::uint8_t* page(std::uint32_t n) const {
        if (n >= count()) throw std::runtime_error("page " + std::to_string(n) + " lies beyond the file's end");
        return bytes.data() + std::size_t{n} * kPageSize;
    }
    std::uint32_t count() const { return static_cast<std::uint32_t>(bytes.size() / kPageSize); }
};

// The entries of an index page, as the bit mask after the header delimits them.
std::vector<Bytes> entriesOf(const std::uint8_t* page) {
    std::vector<Bytes> entries;
    std::size_t start = 0x1E0;
    for (std::size_t bit = 1; bit < (0x1E0 - 0x1B) * 8; ++bit) {
        if (page[0x1B + bit / 8] & (1 << (bit % 8))) {
            entries.emplace_back(page + start, page + 0x1E0 + bit);
            start = 0x1E0 + bit;
        }
    }
    return entries;
}

std::uint32_t bigEndian(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | at[i];
    return value;
}

struct Walk {
    std::vector<Bytes> leafEntries;      // in tree order
    std::vector<std::uint32_t> leaves;   // leaf pages in tree order
    int depth = 0;
};

void walk(const FilePages& file, std::uint32_t pageNumber, std::uint32_t table, Walk& out, int depth) {
    const std::uint8_t* page = file.page(pageNumber);
    ASSERT_EQ(get32(page + 4), table) << "index page " << pageNumber << " names another table";
    out.depth = std::max(out.depth, depth);
    auto entries = entriesOf(page);
    std::size_t used = 0;
    for (const Bytes& entry : entries) used += entry.size();
    EXPECT_EQ(get16(page + 2), kPageSize - 0x1E0 - used) << "free space of page " << pageNumber;
    if (page[0] == 0x04) {
        EXPECT_EQ(get32(page + 20), 0u) << "a leaf has no tail";
        out.leaves.push_back(pageNumber);
        for (const Bytes& entry : entries) out.leafEntries.push_back(entry);
        return;
    }
    ASSERT_EQ(page[0], 0x03) << "page " << pageNumber << " is not an index page";
    for (const Bytes& entry : entries) {
        std::uint32_t child = bigEndian(entry.data() + entry.size() - 4, 4);
        std::size_t before = out.leafEntries.size();
        walk(file, child, table, out, depth + 1);
        // The node entry repeats the last entry below it (without the child pointer).
        ASSERT_GT(out.leafEntries.size(), before);
        EXPECT_EQ(Bytes(entry.begin(), entry.end() - 4), out.leafEntries.back());
    }
    if (std::uint32_t tail = get32(page + 20)) walk(file, tail, table, out, depth + 1);
}

// Root pages of a table's indexes, from its definition page.
std::vector<std::uint32_t> indexRoots(const FilePages& file, std::uint32_t table) {
    const std::uint8_t* def = file.page(table);
    std::uint32_t columns = get16(def + 45);
    std::uint32_t indexes = get32(def + 51);
    std::size_t at = 63 + 12 * indexes + 25 * columns;
    for (std::uint32_t c = 0; c < columns; ++c) at += 2 + get16(def + at);
    std::vector<std::uint32_t> roots;
    for (std::uint32_t i = 0; i < indexes; ++i) roots.push_back(get32(def + at + 52 * i + 38));
    return roots;
}

std::uint32_t definitionPageOf(const std::filesystem::path& file, const std::string& table) {
    auto catalog = test::readWithLibmdb(file, "MSysObjects");
    for (const auto& row : catalog.rows) {
        if (std::get<std::string>(row[2]) == table) return static_cast<std::uint32_t>(std::get<std::int64_t>(row[0]));
    }
    throw std::runtime_error("no table " + table);
}

std::filesystem::path writeKeyed(const kolmar::test::TempDir& dir, int rows, std::vector<std::int64_t> order = {}) {
    TableContents table{"Keyed", {{"ID", ColumnType::Long}, {"Name", ColumnType::Text, 30}}, {}, "ID"};
    if (order.empty()) {
        for (int i = 1; i <= rows; ++i) order.push_back(i);
    }
    for (std::int64_t id : order) table.rows.push_back({id, "row " + std::to_string(id)});
    DatabaseWriter writer;
    writer.addTable(table);
    auto file = dir / "keyed.mdb";
    writer.write(file);
    return file;
}

struct RowCount {
    const char* name;
    int rows;
};

void PrintTo(const RowCount& count, std::ostream* os) { *os << count.name; }

class IndexSize : public ::testing::TestWithParam<RowCount> {};

TEST_P(IndexSize, TreeHoldsEveryRowOnceInKeyOrder) {
    const int rows = GetParam().rows;
    kolmar::test::TempDir dir;
    // Rows written in a scrambled key order: the index sorts them.
    std::vector<std::int64_t> order;
    for (int i = 0; i < rows; ++i) order.push_back(static_cast<std::int64_t>((i * 7919LL) % rows) - rows / 2);
    auto file = writeKeyed(dir, rows, order);
    FilePages pages(file);
    std::uint32_t table = definitionPageOf(file, "Keyed");
    auto roots = indexRoots(pages, table);
    ASSERT_EQ(roots.size(), 1u);

    Walk tree;
    walk(pages, roots[0], table, tree, 0);
    ASSERT_EQ(tree.leafEntries.size(), static_cast<std::size_t>(rows));

    // Keys ascending; each entry points at the row holding its key.
    std::set<std::int64_t> seen;
    for (std::size_t i = 0; i < tree.leafEntries.size(); ++i) {
        const Bytes& entry = tree.leafEntries[i];
        ASSERT_EQ(entry.size(), 9u);
        EXPECT_EQ(entry[0], 0x7F);
        std::int64_t key = static_cast<std::int32_t>(bigEndian(entry.data() + 1, 4) ^ 0x80000000u);
        if (i > 0) {
            EXPECT_LT(tree.leafEntries[i - 1], entry);
        }
        seen.insert(key);
        std::uint32_t dataPage = bigEndian(entry.data() + 5, 3);
        std::uint8_t row = entry[8];
        const std::uint8_t* page = pages.page(dataPage);
        ASSERT_EQ(page[0], 0x01);
        ASSERT_EQ(get32(page + 4), table);
        ASSERT_LT(row, get16(page + 12));
        std::uint32_t start = get16(page + 14 + 2 * row) & 0x1FFF;
        EXPECT_EQ(static_cast<std::int32_t>(get32(page + start + 2)), key) << "entry " << i;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(rows));

    // The leaves are chained both ways in key order.
    for (std::size_t i = 0; i < tree.leaves.size(); ++i) {
        const std::uint8_t* leaf = pages.page(tree.leaves[i]);
        EXPECT_EQ(get32(leaf + 12), i > 0 ? tree.leaves[i - 1] : 0u);
        EXPECT_EQ(get32(leaf + 16), i + 1 < tree.leaves.size() ? tree.leaves[i + 1] : 0u);
    }
    if (rows > 401) {
        EXPECT_GE(tree.depth, 1);
    }
    if (rows >= 200000) {
        EXPECT_EQ(tree.depth, 2);
    }
}

// A leaf holds 401 keys of a Long column.
INSTANTIATE_TEST_SUITE_P(Rows, IndexSize,
                         ::testing::Values(RowCount{"NoRow", 0}, RowCount{"OneRow", 1}, RowCount{"OneFullLeaf", 401},
                                           RowCount{"TwoLeaves", 402}, RowCount{"ThreeLeaves", 803},
                                           RowCount{"ManyLeaves", 5000}, RowCount{"TwoLevelsOfNodes", 200000}),
                         kolmar::test::ByCaseName());

TEST(IndexPages, CatalogKeysAreTheOnesAccessWrites) {
    // The catalog's index on (ParentId, Name) of the region fixture (made by an independent Jet
    // library from an Access template) holds, for the objects both files have, the same keys.
    kolmar::test::TempDir dir;
    DatabaseWriter writer;
    writer.addTable({"Airports", {{"ID", ColumnType::Long}}, {}, "ID"});
    writer.addTable({"config", {{"key", ColumnType::Text, 50}}, {}, ""});
    auto file = dir / "catalog.mdb";
    writer.write(file);

    auto keysOf = [](const std::filesystem::path& path) {
        FilePages pages(path);
        Walk tree;
        walk(pages, indexRoots(pages, 2).at(0), 2, tree, 0);
        std::set<Bytes> keys;
        for (const Bytes& entry : tree.leafEntries) keys.insert(Bytes(entry.begin(), entry.end() - 4));
        return keys;
    };
    std::set<Bytes> ours = keysOf(file);
    std::set<Bytes> fixture = keysOf(kolmar::test::fixture("region/nd.mdb"));
    for (const Bytes& key : ours) {
        EXPECT_TRUE(fixture.count(key)) << "a catalog key the fixture does not have";
    }
    EXPECT_EQ(ours.size(), 16u);  // 3 containers, the database, 4 system tables, 6 containers, 2 tables
}

TEST(IndexPages, UniqueEntryCountOfEveryIndexIsItsNumberOfDistinctKeys) {
    // The count in the table definition that a consistency check compares with the index's
    // leaves: MSysACEs has several entries per object, a primary key one per row.
    kolmar::test::TempDir dir;
    auto file = writeKeyed(dir, 300);
    FilePages pages(file);
    for (std::uint32_t table : {kCatalogPage, kAcesPage, definitionPageOf(file, "Keyed")}) {
        const std::uint8_t* def = pages.page(table);
        const auto roots = indexRoots(pages, table);
        for (std::size_t i = 0; i < roots.size(); ++i) {
            Walk tree;
            walk(pages, roots[i], table, tree, 0);
            std::set<Bytes> keys;
            for (const Bytes& entry : tree.leafEntries) keys.insert(Bytes(entry.begin(), entry.end() - 4));
            EXPECT_EQ(get32(def + 63 + 12 * i + 4), keys.size()) << "table page " << table << ", index " << i;
            if (table == kAcesPage) {
                EXPECT_LT(keys.size(), tree.leafEntries.size());
            }
        }
    }
}

}  // namespace
}  // namespace kolmar::jet::writer
