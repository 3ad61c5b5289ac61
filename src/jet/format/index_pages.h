// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Index pages: a B-tree whose leaves (type 0x04) hold one entry per row, the row's key followed
// by the row's page (3 bytes, most significant first) and row number; node pages (type 0x03)
// hold for each child the child's last entry followed by the child's page number (4 bytes,
// most significant first). Pages of one level are chained both ways. As Access keeps them, the
// last child of the rightmost node of a level is named by the node's tail field instead of an
// entry. A bit mask after the header marks where each entry ends.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "jet/format/page_channel.h"
#include "jet/format/table_definition.h"

namespace kolmar::jet::format {

struct IndexEntry {
    Bytes key;
    RowPointer row;
};

// The key of a cell for an index column; an empty optional when the value cannot be indexed
// (a text with characters the General sort weights are not known for, a type that is not
// indexable). NULL keys sort first.
std::optional<Bytes> indexKey(JetType type, const Cell& cell);

struct BuiltIndex {
    std::uint32_t root = 0;
    std::vector<std::uint32_t> pages;
    std::uint32_t distinctKeys = 0;  // how many different keys the entries have
};

// The entries and the tail of one index page.
struct IndexPageContent {
    std::vector<Bytes> entries;
    std::uint32_t tail = 0;
};

// The length of the prefix that the entries of an index page (sorted, whole; `leaf`: of a
// leaf) share, no further than their keys go, as Access compresses a page: the leading bytes
// the first and the last entry have in common. 0 for fewer than two entries.
std::size_t sharedPrefixOf(const std::vector<Bytes>& entries, bool leaf);

// The bytes the entries take on a page stored with a shared prefix of `prefix` bytes (0: whole).
std::size_t storedSize(const std::vector<Bytes>& entries, std::size_t prefix);

// Writes an index page (leaf or node) with its neighbours on the level; with a `prefix`, every
// entry after the first is stored without the `prefix` leading bytes it shares with the first.
void writeIndexPage(Page& page, bool leaf, std::uint32_t tableDefinitionPage, std::uint32_t previous,
                    std::uint32_t next, std::uint8_t level, const IndexPageContent& content, std::size_t prefix = 0);

// The entries of an index page, whole (the shared prefix put back).
std::vector<Bytes> indexPageEntries(const Page& page);

// An index whose pages the inserter does not handle; the message says what of it, as a clause
// about the index ("its page 7 ...").
class UnsupportedIndex : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What an insertion did: the pages it allocated, which the index's usage map has to list, and
// whether the key was new to the index (no other entry has it), which adds one to the count
// of the index's different keys in its table's definition.
struct IndexInsertion {
    std::vector<std::uint32_t> allocated;
    bool newKey = true;
};

// Adds one leaf entry (key, row page, row) to the index whose root is `root`, on the leaf where
// it sorts. A page without room is split in two, the new page taking the lower half of its
// entries and its place in the chain of its level, and the page above gets the new page's
// entry; a root that is split keeps its page (the table's definition names it) and becomes a
// node over two new pages. A page written with a shared prefix, or whose entries fit a page
// only so, is written with the prefix its entries share; the others whole. Raises
// UnsupportedIndex when the tree is not one of index pages.
IndexInsertion insertIndexEntry(PageFile& file, std::uint32_t root, const IndexEntry& entry);

// Sorts the entries and writes the index pages for the table whose definition is on page
// `tableDefinitionPage`, each page as full as it gets; with `sharedPrefix`, stored with the
// prefix its entries share, as Access writes them. An index without entries is one empty leaf.
BuiltIndex buildIndex(PageFile& file, std::uint32_t tableDefinitionPage, std::vector<IndexEntry> entries,
                      bool sharedPrefix = false);

}  // namespace kolmar::jet::format
