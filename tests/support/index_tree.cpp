// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/index_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "jet/format/usage_map.h"

namespace kolmar::jet::test {

namespace {

const std::uint8_t* pageOf(std::span<const std::uint8_t> bytes, std::uint32_t number) {
    if (std::size_t{number} >= bytes.size() / format::kPageSize)
        throw std::runtime_error("page " + std::to_string(number) + " lies beyond the file's end");
    return bytes.data() + std::size_t{number} * format::kPageSize;
}

std::uint32_t childOf(const format::Bytes& entry) {
    std::uint32_t value = 0;
    for (std::size_t i = entry.size() - format::kIndexChildPageSize; i < entry.size(); ++i) value = (value << 8) | entry[i];
    return value;
}

struct Walker {
    std::span<const std::uint8_t> bytes;
    std::uint32_t table;
    bool sharedPrefixes;
    IndexTree tree;
    std::map<int, std::vector<std::uint32_t>> levels;  // the pages of each depth in tree order
    int leafDepth = -1;

    void walk(std::uint32_t number, int depth) {
        ASSERT_LE(depth, 16) << "the tree has a loop at page " << number;
        const std::uint8_t* page = pageOf(bytes, number);
        ASSERT_TRUE(page[0] == format::kIndexLeafPage || page[0] == format::kIndexNodePage) << "page " << number << " is not an index page";
        ASSERT_EQ(format::get32(page + format::kOwnerOffset), table) << "index page " << number << " names another table";
        const std::size_t prefix = format::get16(page + format::kIndexPrefixOffset);
        if (!sharedPrefixes) {
            EXPECT_EQ(prefix, 0u) << "page " << number << " has a shared prefix";
        }
        if (prefix > 0) ++tree.prefixedPages;
        levels[depth].push_back(number);
        tree.pages.push_back(number);
        std::vector<format::Bytes> entries = indexEntriesOf(page);
        std::size_t used = 0;
        for (const format::Bytes& entry : entries) used += entry.size();
        EXPECT_EQ(format::get16(page + format::kFreeSpaceOffset), format::kPageSize - format::kIndexEntriesStart - used) << "free space of page " << number;
        if (prefix > 0) {
            ASSERT_GE(entries.size(), 2u) << "page " << number << " has a shared prefix and one entry";
            // The prefix is the first entry's, no longer than the keys of the first and the last entry.
            const std::size_t pointers = format::kIndexRowPageSize + 1 + (page[0] == format::kIndexLeafPage ? 0 : format::kIndexChildPageSize);
            ASSERT_LE(prefix + pointers, entries.front().size()) << "the prefix of page " << number;
            for (std::size_t i = 1; i < entries.size(); ++i)
                entries[i].insert(entries[i].begin(), entries.front().begin(),
                                  entries.front().begin() + static_cast<std::ptrdiff_t>(prefix));
            ASSERT_LE(prefix + pointers, entries.back().size()) << "the prefix of page " << number;
        }
        if (page[0] == format::kIndexLeafPage) {
            EXPECT_EQ(format::get32(page + format::kIndexTailOffset), 0u) << "leaf " << number << " has a tail";
            if (leafDepth < 0) leafDepth = depth;
            EXPECT_EQ(depth, leafDepth) << "leaf " << number << " lies at another depth than the first leaf";
            tree.leaves.push_back(number);
            tree.leafEntries.insert(tree.leafEntries.end(), entries.begin(), entries.end());
            return;
        }
        tree.depth = std::max(tree.depth, depth + 1);
        for (const format::Bytes& entry : entries) {
            ASSERT_GT(entry.size(), format::kIndexChildPageSize) << "node " << number << " has an entry cut short";
            const std::size_t before = tree.leafEntries.size();
            walk(childOf(entry), depth + 1);
            // The node entry repeats the last leaf entry below its child.
            ASSERT_GT(tree.leafEntries.size(), before) << "a child of node " << number << " is empty";
            EXPECT_EQ(format::Bytes(entry.begin(), entry.end() - format::kIndexChildPageSize), tree.leafEntries.back()) << "an entry of node " << number;
        }
        if (const std::uint32_t tail = format::get32(page + format::kIndexTailOffset)) walk(tail, depth + 1);
    }
};

}  // namespace

std::vector<format::Bytes> indexEntriesOf(const std::uint8_t* page) {
    std::vector<format::Bytes> entries;
    std::size_t start = format::kIndexEntriesStart;
    for (std::size_t bit = 1; bit < (format::kIndexEntriesStart - format::kIndexMaskStart) * 8; ++bit) {
        if (page[format::kIndexMaskStart + bit / 8] & (1 << (bit % 8))) {
            entries.emplace_back(page + start, page + format::kIndexEntriesStart + bit);
            start = format::kIndexEntriesStart + bit;
        }
    }
    return entries;
}

IndexTree walkIndex(std::span<const std::uint8_t> bytes, std::uint32_t root, std::uint32_t table, bool sharedPrefixes) {
    Walker walker{bytes, table, sharedPrefixes, {}, {}};
    walker.walk(root, 0);
    for (const auto& [depth, pages] : walker.levels) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const std::uint8_t* page = pageOf(bytes, pages[i]);
            EXPECT_EQ(format::get32(page + format::kIndexPreviousOffset), i > 0 ? pages[i - 1] : 0u) << "page before " << pages[i];
            EXPECT_EQ(format::get32(page + format::kIndexNextOffset), i + 1 < pages.size() ? pages[i + 1] : 0u) << "page after " << pages[i];
        }
    }
    return walker.tree;
}

IndexTree expectIndexOfRows(std::span<const std::uint8_t> bytes, format::PageReader& pages, const format::FileTable& table,
                            std::size_t index, const std::multiset<std::uint32_t>& rows, bool sharedPrefixes) {
    const IndexTree tree = walkIndex(bytes, table.storage.indexes.at(index).root, table.definitionPage, sharedPrefixes);
    EXPECT_TRUE(std::adjacent_find(tree.leafEntries.begin(), tree.leafEntries.end(), std::greater_equal<>()) ==
                tree.leafEntries.end())
        << table.name << " index " << index << " is not in ascending order";
    std::multiset<std::uint32_t> listed;
    for (const format::Bytes& entry : tree.leafEntries)
        listed.insert(format::makePointer((std::uint32_t{entry[entry.size() - 4]} << 16) | (entry[entry.size() - 3] << 8) |
                                      entry[entry.size() - 2],
                                  entry.back()));
    EXPECT_EQ(listed, rows) << table.name << " index " << index;
    format::PageBuffer buffer, mapPage;
    const std::vector<std::uint32_t> mapped =
        format::usageMapPages(pages, table.storage.indexes[index].usedPages, table.name, buffer, mapPage);
    EXPECT_EQ(std::set<std::uint32_t>(tree.pages.begin(), tree.pages.end()), std::set<std::uint32_t>(mapped.begin(), mapped.end()))
        << table.name << " index " << index;
    return tree;
}

std::vector<std::uint32_t> indexRoots(std::span<const std::uint8_t> bytes, std::uint32_t table) {
    const std::uint8_t* definition = pageOf(bytes, table);
    const std::uint32_t columns = format::get16(definition + format::kJet4Layout.columnCountOffset);
    const std::uint32_t indexes = format::get32(definition + format::kJet4Layout.realIndexCountOffset);
    std::size_t at = format::kJet4Layout.definitionBlockSize + format::kJet4Layout.realIndexCountsSize * indexes +
                     format::kJet4Layout.columnEntrySize * columns;
    for (std::uint32_t c = 0; c < columns; ++c) at += format::kJet4Layout.nameLengthSize + format::get16(definition + at);
    std::vector<std::uint32_t> roots;
    for (std::uint32_t i = 0; i < indexes; ++i)
        roots.push_back(format::get32(definition + at + format::kJet4Layout.realIndexEntrySize * i + format::kJet4Layout.realIndexRootOffset));
    return roots;
}

}  // namespace kolmar::jet::test
