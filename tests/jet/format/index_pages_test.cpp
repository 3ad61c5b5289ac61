// SPDX-License-Identifier: GPL-3.0-or-later
// The index pages the writer builds, read page by page: the tree from the root the table
// definition names, the chains of its levels, the order of the keys and the rows they point
// to; and entries inserted into a tree, its pages split where they have no room.

#include <gtest/gtest.h>

#include <stdexcept>
#include <map>
#include <set>

#include "jet/create/jet_writer.h"
#include "jet/format/catalog.h"
#include "jet/format/index_pages.h"
#include "jet/format/page_channel.h"
#include "support/case_names.h"
#include "support/index_tree.h"
#include "support/libmdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

struct FilePages {
    format::Bytes bytes;
    explicit FilePages(const std::filesystem::path& file) {
        const std::string text = kolmar::test::readFile(file);
        bytes.assign(text.begin(), text.end());
    }
    const std::uint8_t* page(std::uint32_t n) const {
        if (n >= count()) throw std::runtime_error("page " + std::to_string(n) + " lies beyond the file's end");
        return bytes.data() + std::size_t{n} * format::kPageSize;
    }
    std::uint32_t count() const { return static_cast<std::uint32_t>(bytes.size() / format::kPageSize); }
};

std::uint32_t bigEndian(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | at[i];
    return value;
}

std::uint32_t definitionPageOf(const std::filesystem::path& file, const std::string& table) {
    auto catalog = test::readWithLibmdb(file, "MSysObjects");
    for (const auto& row : catalog.rows) {
        if (std::get<std::string>(row[2]) == table) return static_cast<std::uint32_t>(std::get<std::int64_t>(row[0]));
    }
    throw std::runtime_error("no table " + table);
}

std::filesystem::path writeKeyed(const kolmar::test::TempDir& dir, int rows, std::vector<std::int64_t> order = {}) {
    create::TableContents table{"Keyed", {{"ID", ColumnType::Long}, {"Name", ColumnType::Text, 30}}, {}, "ID"};
    if (order.empty()) {
        for (int i = 1; i <= rows; ++i) order.push_back(i);
    }
    for (std::int64_t id : order) table.rows.push_back({id, "row " + std::to_string(id)});
    create::DatabaseWriter writer;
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
    auto roots = test::indexRoots(pages.bytes, table);
    ASSERT_EQ(roots.size(), 1u);

    const test::IndexTree tree = test::walkIndex(pages.bytes, roots[0], table);
    ASSERT_EQ(tree.leafEntries.size(), static_cast<std::size_t>(rows));

    // Keys ascending; each entry points at the row holding its key.
    std::set<std::int64_t> seen;
    for (std::size_t i = 0; i < tree.leafEntries.size(); ++i) {
        const format::Bytes& entry = tree.leafEntries[i];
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
        ASSERT_EQ(format::get32(page + 4), table);
        ASSERT_LT(row, format::get16(page + 12));
        std::uint32_t start = format::get16(page + 14 + 2 * row) & 0x1FFF;
        EXPECT_EQ(static_cast<std::int32_t>(format::get32(page + start + 2)), key) << "entry " << i;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(rows));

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
    create::DatabaseWriter writer;
    writer.addTable({"Airports", {{"ID", ColumnType::Long}}, {}, "ID"});
    writer.addTable({"config", {{"key", ColumnType::Text, 50}}, {}, ""});
    auto file = dir / "catalog.mdb";
    writer.write(file);

    auto keysOf = [](const std::filesystem::path& path) {
        FilePages pages(path);
        const test::IndexTree tree = test::walkIndex(pages.bytes, test::indexRoots(pages.bytes, 2).at(0), 2);
        std::set<format::Bytes> keys;
        for (const format::Bytes& entry : tree.leafEntries) keys.insert(format::Bytes(entry.begin(), entry.end() - 4));
        return keys;
    };
    std::set<format::Bytes> ours = keysOf(file);
    std::set<format::Bytes> fixture = keysOf(kolmar::test::fixture("region/nd.mdb"));
    for (const format::Bytes& key : ours) {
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
    for (std::uint32_t table : {format::kCatalogPage, format::kAcesPage, definitionPageOf(file, "Keyed")}) {
        const std::uint8_t* def = pages.page(table);
        const auto roots = test::indexRoots(pages.bytes, table);
        for (std::size_t i = 0; i < roots.size(); ++i) {
            const test::IndexTree tree = test::walkIndex(pages.bytes, roots[i], table);
            std::set<format::Bytes> keys;
            for (const format::Bytes& entry : tree.leafEntries) keys.insert(format::Bytes(entry.begin(), entry.end() - 4));
            EXPECT_EQ(format::get32(def + 63 + 12 * i + 4), keys.size()) << "table page " << table << ", index " << i;
            if (table == format::kAcesPage) {
                EXPECT_LT(keys.size(), tree.leafEntries.size());
            }
        }
    }
}


// Entries inserted into an index the writer built: entries of 200 bytes, 18 to a leaf and 17
// to a node, so that a few hundred fill every level. The index holds the even keys 0, 2, ...;
// the odd ones are inserted.
struct Insertion {
    const char* name;
    int built;                  // entries in the index before
    std::vector<int> inserted;  // keys inserted, in this order
    int depthAfter;             // node levels above the leaves afterwards
    bool withoutTail = false;   // the root names its last child by an entry, not by its tail
};

void PrintTo(const Insertion& test, std::ostream* os) { *os << test.name; }

class IndexInsertion : public ::testing::TestWithParam<Insertion> {};

constexpr std::uint32_t kIndexedTable = 1;

void appendBigEndian(format::Bytes& bytes, std::uint32_t value, int size) {
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

format::IndexEntry bigEntry(int key) {
    const auto ordered = static_cast<std::uint32_t>(key + 1000000);
    format::Bytes bytes{0x7F};
    appendBigEndian(bytes, ordered, 4);
    bytes.resize(196, 0x01);
    return {bytes, {ordered / 200, static_cast<std::uint8_t>(ordered % 200)}};
}

format::Bytes leafEntryOf(const format::IndexEntry& entry) {
    format::Bytes bytes = entry.key;
    appendBigEndian(bytes, entry.row.page, 3);
    bytes.push_back(entry.row.row);
    return bytes;
}

TEST_P(IndexInsertion, TheTreeHoldsEveryEntryInOrderAndTheRootKeepsItsPage) {
    const Insertion& test = GetParam();
    format::PageFile file;
    for (int i = 0; i < 3; ++i) file.allocate();  // no index page is page 0, which a tail of 0 cannot name
    std::vector<format::IndexEntry> entries;
    std::set<format::Bytes> expected;
    for (int i = 0; i < test.built; ++i) {
        entries.push_back(bigEntry(2 * i));
        expected.insert(leafEntryOf(entries.back()));
    }
    const format::BuiltIndex built = format::buildIndex(file, kIndexedTable, entries);
    if (test.withoutTail) {
        // The tail becomes the root's last entry, as some writers keep the rightmost node.
        const std::uint32_t tail = format::get32(file.page(built.root).data() + format::kIndexTailOffset);
        format::IndexPageContent content{format::indexPageEntries(file.page(built.root)), 0};
        format::Bytes last = format::indexPageEntries(file.page(tail)).back();  // the tail is a leaf
        appendBigEndian(last, tail, 4);
        content.entries.push_back(last);
        format::writeIndexPage(file.page(built.root), false, kIndexedTable, 0, 0, 1, content);
    }
    const std::set<std::uint32_t> pagesBefore(built.pages.begin(), built.pages.end());
    std::set<std::uint32_t> allocated;
    for (int key : test.inserted) {
        for (std::uint32_t page : format::insertIndexEntry(file, built.root, bigEntry(key)).allocated) allocated.insert(page);
        expected.insert(leafEntryOf(bigEntry(key)));
    }

    const format::Bytes bytes = file.bytes();
    const test::IndexTree tree = test::walkIndex(bytes, built.root, kIndexedTable);
    EXPECT_EQ(std::set<format::Bytes>(tree.leafEntries.begin(), tree.leafEntries.end()), expected);
    EXPECT_TRUE(std::is_sorted(tree.leafEntries.begin(), tree.leafEntries.end()));
    EXPECT_EQ(tree.leafEntries.size(), expected.size());
    EXPECT_EQ(tree.depth, test.depthAfter);
    // The pages handed back are the tree's new pages.
    std::set<std::uint32_t> added;
    for (std::uint32_t page : tree.pages)
        if (!pagesBefore.count(page)) added.insert(page);
    EXPECT_EQ(added, allocated);
}

// Whether an inserted key is new to the index, told by the entries beside it: an index of the
// even keys 0 to 106 (three leaves of 18 entries), and entries of a held key on another row,
// one of them after the last entry of a leaf (it goes to the start of the next leaf, beside
// the last entry of the leaf before).
struct KeyNewness {
    const char* name;
    int key;
    int rowShift;  // the row of the entry, from that of the entry of its key in the index
    bool newKey;
};

void PrintTo(const KeyNewness& test, std::ostream* os) { *os << test.name; }

class IndexKeyNewness : public ::testing::TestWithParam<KeyNewness> {};

TEST_P(IndexKeyNewness, AKeyIsNewWhenNoEntryHoldsIt) {
    format::PageFile file;
    for (int i = 0; i < 3; ++i) file.allocate();
    std::vector<format::IndexEntry> entries;
    for (int i = 0; i < 54; ++i) entries.push_back(bigEntry(2 * i));
    const format::BuiltIndex built = format::buildIndex(file, kIndexedTable, entries);
    format::IndexEntry entry = bigEntry(GetParam().key);
    entry.row.row = static_cast<std::uint8_t>(entry.row.row + GetParam().rowShift);
    EXPECT_EQ(format::insertIndexEntry(file, built.root, entry).newKey, GetParam().newKey);
    const format::Bytes bytes = file.bytes();
    EXPECT_EQ(test::walkIndex(bytes, built.root, kIndexedTable).leafEntries.size(), 55u);
}

INSTANTIATE_TEST_SUITE_P(Cases, IndexKeyNewness,
                         ::testing::Values(KeyNewness{"ANewKeyBetweenLeaves", 35, 0, true},
                                           KeyNewness{"ANewKeyAtTheEnd", 200, 0, true},
                                           KeyNewness{"AHeldKeyAfterTheLastEntryOfALeaf", 34, 1, false},
                                           KeyNewness{"AHeldKeyBeforeTheFirstEntryOfALeaf", 36, -1, false},
                                           KeyNewness{"AHeldKeyInsideALeaf", 20, 1, false}),
                         kolmar::test::ByCaseName());

std::vector<int> oddKeys(int from, int count, int step) {
    std::vector<int> keys;
    for (int i = 0; i < count; ++i) keys.push_back(from + 2 * ((i * step) % count));
    return keys;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexInsertion,
    ::testing::Values(Insertion{"IntoALeafWithRoom", 10, {5}, 0}, Insertion{"TheRootLeafSplits", 18, {7}, 1},
                      Insertion{"AtTheFrontOfAFullRootLeaf", 18, {-1}, 1},
                      Insertion{"AFullLeafSplitsBelowANodeWithRoom", 54, {1}, 1},
                      Insertion{"TheLastLeafSplitsAtTheEnd", 54, {107, 109, 111, 113}, 1},
                      Insertion{"TheRootNodeSplitsInTurn", 324, {1}, 2},
                      Insertion{"ManyEverywhereUntilNodesSplitTwice", 324, oddKeys(-201, 700, 3), 2},
                      Insertion{"BeyondTheLastEntryOfARootWithoutTail", 54, {201, 203, 205, 207, 209, 211, 213, 215, 217, 219}, 1, true},
                      Insertion{"ManyBeyondTheEndOfARootWithoutTail", 54, oddKeys(201, 400, 1), 2, true}),
    kolmar::test::ByCaseName());

}  // namespace
}  // namespace kolmar::jet
