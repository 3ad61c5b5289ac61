// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Walks an index of a written or changed database file as a tree, page by page, from the root
// its table's definition names, so that the tests of the writer and of the changer check the
// same structure.

#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "jet/format/table_definition.h"
#include "jet/format/page_channel.h"

namespace kolmar::jet::test {

struct IndexTree {
    std::vector<format::Bytes> leafEntries;     // in tree order
    std::vector<std::uint32_t> leaves;  // leaf pages in tree order
    std::vector<std::uint32_t> pages;   // every page of the tree, in the order walked
    int depth = 0;                      // levels of nodes above the leaves
    std::size_t prefixedPages = 0;      // pages stored with a shared prefix
};

// The entries of an index page as the bit mask after its header delimits them (the shared
// prefix not put back).
std::vector<format::Bytes> indexEntriesOf(const std::uint8_t* page);

// The tree below `root` of the index of the table whose definition is on page `table` of the
// file `bytes`: every node's children in order (those its entries name, then its tail). Checks
// on the way, as test failures naming the page: every page an index page of the table, its
// free space what its entries leave, no shared prefix (unless `sharedPrefixes`: then the
// entries are taken whole, the prefix put back, and a prefix reaches no further than the keys
// of the page's first and last entries share), each node entry the last leaf entry below its
// child, no tail on a leaf, every leaf at the same depth, and the pages of each level chained
// both ways in tree order.
IndexTree walkIndex(std::span<const std::uint8_t> bytes, std::uint32_t root, std::uint32_t table,
                    bool sharedPrefixes = false);

// Walks index `index` of `table` in the file `bytes` (read through `pages`) and checks, as test
// failures naming the table and the index, that its leaves hold each row of `rows` once, in
// ascending order, and that its pages are those its usage map lists. Returns the tree.
IndexTree expectIndexOfRows(std::span<const std::uint8_t> bytes, format::PageReader& pages, const format::FileTable& table,
                            std::size_t index, const std::multiset<std::uint32_t>& rows, bool sharedPrefixes = false);

// The root pages of a table's indexes, from its definition page (Jet 4).
std::vector<std::uint32_t> indexRoots(std::span<const std::uint8_t> bytes, std::uint32_t table);

}  // namespace kolmar::jet::test
