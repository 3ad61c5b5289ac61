// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/writer/index_builder.h"

#include <algorithm>
#include <bit>
#include <string>
#include <utility>

#include "jet/writer/text_encoding.h"
#include "platform/byte_key.h"
#include "platform/error.h"

namespace kolmar::jet::writer {

namespace {

constexpr std::uint8_t kAscendingFlag = 0x7F;
constexpr std::uint8_t kNullFlag = 0x00;
constexpr std::size_t kEntryCapacity = kPageSize - kIndexEntriesStart;

using platform::appendBigEndian;

// The entry bytes: the key, then the row's page and row number.
Bytes leafEntry(const IndexEntry& entry) {
    Bytes out = entry.key;
    appendBigEndian(out, entry.row.page, 3);
    out.push_back(entry.row.row);
    return out;
}

struct LevelItem {
    std::uint32_t page;
    Bytes lastEntry;  // the last leaf entry below this page
};

}  // namespace

void writeIndexPage(Page& page, bool leaf, std::uint32_t tableDefinitionPage, std::uint32_t previous,
                    std::uint32_t next, std::uint8_t level, const IndexPageContent& content) {
    page.fill(0);
    page[0] = leaf ? kIndexLeafPage : kIndexNodePage;
    page[1] = kPageMark;
    put32(page.data() + kOwnerOffset, tableDefinitionPage);
    put32(page.data() + kIndexPreviousOffset, previous);
    put32(page.data() + kIndexNextOffset, next);
    put32(page.data() + kIndexTailOffset, content.tail);
    put16(page.data() + kIndexPrefixOffset, 0);  // no shared entry prefix
    page[kIndexLevelOffset] = level;
    std::size_t offset = 0;
    for (const Bytes& entry : content.entries) {
        std::copy(entry.begin(), entry.end(), page.begin() + static_cast<std::ptrdiff_t>(kIndexEntriesStart + offset));
        offset += entry.size();
        page[kIndexMaskStart + offset / 8] |= static_cast<std::uint8_t>(1 << (offset % 8));
    }
    put16(page.data() + kFreeSpaceOffset, static_cast<std::uint32_t>(kEntryCapacity - offset));
}

std::vector<Bytes> indexPageEntries(const Page& page) {
    std::vector<Bytes> entries;
    std::size_t start = kIndexEntriesStart;
    for (std::size_t bit = 1; bit < (kIndexEntriesStart - kIndexMaskStart) * 8; ++bit) {
        if (!(page[kIndexMaskStart + bit / 8] & (1u << (bit % 8)))) continue;
        const std::size_t end = kIndexEntriesStart + bit;
        if (end > kPageSize) break;
        entries.emplace_back(page.begin() + static_cast<std::ptrdiff_t>(start),
                             page.begin() + static_cast<std::ptrdiff_t>(end));
        start = end;
    }
    // Every entry after the first shares the first's leading bytes.
    const std::size_t prefix = get16(page.data() + kIndexPrefixOffset);
    if (prefix > 0 && !entries.empty() && prefix <= entries.front().size())
        for (std::size_t i = 1; i < entries.size(); ++i)
            entries[i].insert(entries[i].begin(), entries.front().begin(),
                              entries.front().begin() + static_cast<std::ptrdiff_t>(prefix));
    return entries;
}

namespace {

// Splits entries into pages, each as full as it gets.
std::vector<std::vector<std::size_t>> fillPages(const std::vector<Bytes>& entries) {
    std::vector<std::vector<std::size_t>> pages(1);
    std::size_t used = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (used + entries[i].size() > kEntryCapacity && !pages.back().empty()) {
            pages.emplace_back();
            used = 0;
        }
        pages.back().push_back(i);
        used += entries[i].size();
    }
    return pages;
}

}  // namespace

std::optional<Bytes> indexKey(JetType type, const Cell& cell) {
    if (std::holds_alternative<std::monostate>(cell)) return Bytes{kNullFlag};
    Bytes key{kAscendingFlag};
    switch (type) {
        case JetType::Byte:
            key.push_back(static_cast<std::uint8_t>(std::get<std::int64_t>(cell)));
            return key;
        case JetType::Integer:
            appendBigEndian(key, platform::orderedIntegerBits(std::get<std::int64_t>(cell), 2), 2);
            return key;
        case JetType::Long:
            appendBigEndian(key, platform::orderedIntegerBits(std::get<std::int64_t>(cell), 4), 4);
            return key;
        case JetType::Double:
        case JetType::DateTime: {
            appendBigEndian(key, platform::orderedDoubleBits(std::get<double>(cell)), 8);
            return key;
        }
        case JetType::Text:
            return generalSortKey(std::get<std::u16string>(cell));
        default:
            return std::nullopt;
    }
}

BuiltIndex buildIndex(PageFile& file, std::uint32_t tableDefinitionPage, std::vector<IndexEntry> entries) {
    std::vector<Bytes> leafEntries;
    leafEntries.reserve(entries.size());
    for (const IndexEntry& entry : entries) leafEntries.push_back(leafEntry(entry));
    std::sort(leafEntries.begin(), leafEntries.end());

    BuiltIndex built;
    std::vector<const Bytes*> keys;
    keys.reserve(entries.size());
    for (const IndexEntry& entry : entries) keys.push_back(&entry.key);
    std::sort(keys.begin(), keys.end(), [](const Bytes* a, const Bytes* b) { return *a < *b; });
    built.distinctKeys = static_cast<std::uint32_t>(
        std::unique(keys.begin(), keys.end(), [](const Bytes* a, const Bytes* b) { return *a == *b; }) - keys.begin());

    // Leaves.
    std::vector<std::vector<std::size_t>> leafPages = fillPages(leafEntries);
    std::vector<std::uint32_t> numbers;
    for (std::size_t i = 0; i < leafPages.size(); ++i) numbers.push_back(file.allocate());
    std::vector<LevelItem> level;
    for (std::size_t i = 0; i < leafPages.size(); ++i) {
        IndexPageContent content;
        for (std::size_t k : leafPages[i]) content.entries.push_back(leafEntries[k]);
        writeIndexPage(file.page(numbers[i]), true, tableDefinitionPage, i > 0 ? numbers[i - 1] : 0,
                       i + 1 < numbers.size() ? numbers[i + 1] : 0, 0, content);
        built.pages.push_back(numbers[i]);
        level.push_back({numbers[i], content.entries.empty() ? Bytes{} : content.entries.back()});
    }

    // Nodes, level by level, until one page holds the rest.
    std::uint8_t depth = 0;
    while (level.size() > 1) {
        ++depth;
        // Every child but the last gets an entry; the last child is the tail of the last node.
        std::vector<Bytes> nodeEntries;
        for (std::size_t i = 0; i + 1 < level.size(); ++i) {
            Bytes entry = level[i].lastEntry;
            appendBigEndian(entry, level[i].page, 4);
            nodeEntries.push_back(std::move(entry));
        }
        std::vector<std::vector<std::size_t>> nodePages = fillPages(nodeEntries);
        numbers.clear();
        for (std::size_t i = 0; i < nodePages.size(); ++i) numbers.push_back(file.allocate());
        std::vector<LevelItem> parents;
        for (std::size_t i = 0; i < nodePages.size(); ++i) {
            IndexPageContent content;
            for (std::size_t k : nodePages[i]) content.entries.push_back(nodeEntries[k]);
            bool last = i + 1 == nodePages.size();
            if (last) content.tail = level.back().page;
            writeIndexPage(file.page(numbers[i]), false, tableDefinitionPage, i > 0 ? numbers[i - 1] : 0,
                           last ? 0 : numbers[i + 1], depth, content);
            built.pages.push_back(numbers[i]);
            Bytes lastBelow = last ? level.back().lastEntry : level[nodePages[i].back()].lastEntry;
            parents.push_back({numbers[i], std::move(lastBelow)});
        }
        level = std::move(parents);
    }
    built.root = level.front().page;
    return built;
}

bool insertIndexEntry(PageFile& file, std::uint32_t root, const IndexEntry& entry) {
    const Bytes added = leafEntry(entry);
    // Down the tree: on a node, the first child whose last entry is not below the new one, or
    // the node's tail.
    std::uint32_t number = root;
    for (int depth = 0;; ++depth) {
        if (depth > 16 || number >= file.pageCount()) throw Error("An index of the database is not a tree of index pages.");
        const Page& page = std::as_const(file).page(number);
        if (page[0] == kIndexLeafPage) break;
        if (page[0] != kIndexNodePage) throw Error("An index of the database is not a tree of index pages.");
        std::uint32_t child = get32(page.data() + kIndexTailOffset);
        for (const Bytes& nodeEntry : indexPageEntries(page)) {
            if (nodeEntry.size() < 4) throw Error("An index of the database has a node entry cut short.");
            const Bytes last(nodeEntry.begin(), nodeEntry.end() - 4);
            if (!(last < added)) {
                child = (std::uint32_t{nodeEntry[nodeEntry.size() - 4]} << 24) |
                        (std::uint32_t{nodeEntry[nodeEntry.size() - 3]} << 16) |
                        (std::uint32_t{nodeEntry[nodeEntry.size() - 2]} << 8) | nodeEntry[nodeEntry.size() - 1];
                break;
            }
        }
        number = child;
    }
    const Page& leaf = std::as_const(file).page(number);
    IndexPageContent content;
    content.entries = indexPageEntries(leaf);
    content.tail = get32(leaf.data() + kIndexTailOffset);
    content.entries.insert(std::upper_bound(content.entries.begin(), content.entries.end(), added), added);
    std::size_t used = 0;
    for (const Bytes& e : content.entries) used += e.size();
    if (used > kEntryCapacity) return false;
    const std::uint32_t owner = get32(leaf.data() + kOwnerOffset);
    const std::uint32_t previous = get32(leaf.data() + kIndexPreviousOffset);
    const std::uint32_t next = get32(leaf.data() + kIndexNextOffset);
    const std::uint8_t level = leaf[kIndexLevelOffset];
    writeIndexPage(file.page(number), true, owner, previous, next, level, content);
    return true;
}

}  // namespace kolmar::jet::writer
