// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/index_pages.h"

#include <algorithm>
#include <bit>
#include <string>
#include <utility>

#include "jet/format/general_sort_key.h"
#include "platform/byte_key.h"
#include "platform/error.h"

namespace kolmar::jet::format {

namespace {

constexpr std::uint8_t kAscendingFlag = 0x7F;
constexpr std::uint8_t kNullFlag = 0x00;
constexpr std::size_t kEntryCapacity = kPageSize - kIndexEntriesStart;

using platform::appendBigEndian;

// The entry bytes: the key, then the row's page and row number.
Bytes leafEntry(const IndexEntry& entry) {
    Bytes out = entry.key;
    appendBigEndian(out, entry.row.page, kIndexRowPageSize);
    out.push_back(entry.row.row);
    return out;
}

// The entry of a child on a node: the last leaf entry below it, then its page. Its child, and
// the leaf entry before it.
Bytes nodeEntry(Bytes lastBelow, std::uint32_t child) {
    appendBigEndian(lastBelow, child, kIndexChildPageSize);
    return lastBelow;
}
std::uint32_t childOf(const Bytes& nodeEntry) {
    std::uint32_t child = 0;
    for (std::size_t i = nodeEntry.size() - kIndexChildPageSize; i < nodeEntry.size(); ++i) child = (child << 8) | nodeEntry[i];
    return child;
}
Bytes keyOf(const Bytes& nodeEntry) {
    return Bytes(nodeEntry.begin(), nodeEntry.end() - static_cast<std::ptrdiff_t>(kIndexChildPageSize));
}

// The common leading bytes of two entries, no further than their keys go (`leaf`: entries of
// a leaf). Of sorted entries, the first's and the last's are those every entry between shares.
std::size_t sharedBetween(const Bytes& first, const Bytes& last, bool leaf) {
    const std::size_t pointers = kIndexRowPageSize + 1 + (leaf ? 0 : kIndexChildPageSize);
    const std::size_t keys = std::min(first.size(), last.size());
    const std::size_t limit = keys > pointers ? keys - pointers : 0;
    std::size_t shared = 0;
    while (shared < limit && first[shared] == last[shared]) ++shared;
    return shared;
}

struct LevelItem {
    std::uint32_t page;
    Bytes lastEntry;  // the last leaf entry below this page
};

}  // namespace

std::size_t sharedPrefixOf(const std::vector<Bytes>& entries, bool leaf) {
    return entries.size() < 2 ? 0 : sharedBetween(entries.front(), entries.back(), leaf);
}

std::size_t storedSize(const std::vector<Bytes>& entries, std::size_t prefix) {
    std::size_t size = 0;
    for (const Bytes& entry : entries) size += entry.size() - prefix;
    return entries.empty() ? 0 : size + prefix;
}

void writeIndexPage(Page& page, bool leaf, std::uint32_t tableDefinitionPage, std::uint32_t previous,
                    std::uint32_t next, std::uint8_t level, const IndexPageContent& content, std::size_t prefix) {
    page.fill(0);
    page[0] = leaf ? kIndexLeafPage : kIndexNodePage;
    page[1] = kPageMark;
    put32(page.data() + kOwnerOffset, tableDefinitionPage);
    put32(page.data() + kIndexPreviousOffset, previous);
    put32(page.data() + kIndexNextOffset, next);
    put32(page.data() + kIndexTailOffset, content.tail);
    put16(page.data() + kIndexPrefixOffset, static_cast<std::uint32_t>(prefix));
    page[kIndexLevelOffset] = level;
    // The first entry whole, every other one without the prefix it shares with the first; the
    // mask marks where each ends as stored.
    std::size_t offset = 0;
    for (std::size_t i = 0; i < content.entries.size(); ++i) {
        const Bytes& entry = content.entries[i];
        const auto from = static_cast<std::ptrdiff_t>(i == 0 ? 0 : prefix);
        std::copy(entry.begin() + from, entry.end(), page.begin() + static_cast<std::ptrdiff_t>(kIndexEntriesStart + offset));
        offset += entry.size() - static_cast<std::size_t>(from);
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

// Splits entries into pages, each as full as it gets; with `sharedPrefix`, as full as it gets
// stored with the prefix its entries share.
std::vector<std::vector<std::size_t>> fillPages(const std::vector<Bytes>& entries, bool leaf, bool sharedPrefix) {
    std::vector<std::vector<std::size_t>> pages(1);
    std::size_t whole = 0;  // the bytes of the page's entries, whole
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::vector<std::size_t>& page = pages.back();
        const std::size_t prefix = sharedPrefix && !page.empty() ? sharedBetween(entries[page.front()], entries[i], leaf) : 0;
        if (!page.empty() && whole + entries[i].size() - prefix * page.size() > kEntryCapacity) {
            pages.emplace_back();
            whole = 0;
        }
        pages.back().push_back(i);
        whole += entries[i].size();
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

BuiltIndex buildIndex(PageFile& file, std::uint32_t tableDefinitionPage, std::vector<IndexEntry> entries, bool sharedPrefix) {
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
    const auto prefixOf = [&](const IndexPageContent& content, bool leaf) {
        return sharedPrefix ? sharedPrefixOf(content.entries, leaf) : 0;
    };
    std::vector<std::vector<std::size_t>> leafPages = fillPages(leafEntries, true, sharedPrefix);
    std::vector<std::uint32_t> numbers;
    for (std::size_t i = 0; i < leafPages.size(); ++i) numbers.push_back(file.allocate());
    std::vector<LevelItem> level;
    for (std::size_t i = 0; i < leafPages.size(); ++i) {
        IndexPageContent content;
        for (std::size_t k : leafPages[i]) content.entries.push_back(leafEntries[k]);
        writeIndexPage(file.page(numbers[i]), true, tableDefinitionPage, i > 0 ? numbers[i - 1] : 0,
                       i + 1 < numbers.size() ? numbers[i + 1] : 0, 0, content, prefixOf(content, true));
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
            nodeEntries.push_back(nodeEntry(level[i].lastEntry, level[i].page));
        }
        std::vector<std::vector<std::size_t>> nodePages = fillPages(nodeEntries, false, sharedPrefix);
        numbers.clear();
        for (std::size_t i = 0; i < nodePages.size(); ++i) numbers.push_back(file.allocate());
        std::vector<LevelItem> parents;
        for (std::size_t i = 0; i < nodePages.size(); ++i) {
            IndexPageContent content;
            for (std::size_t k : nodePages[i]) content.entries.push_back(nodeEntries[k]);
            bool last = i + 1 == nodePages.size();
            if (last) content.tail = level.back().page;
            writeIndexPage(file.page(numbers[i]), false, tableDefinitionPage, i > 0 ? numbers[i - 1] : 0,
                           last ? 0 : numbers[i + 1], depth, content, prefixOf(content, false));
            built.pages.push_back(numbers[i]);
            Bytes lastBelow = last ? level.back().lastEntry : level[nodePages[i].back()].lastEntry;
            parents.push_back({numbers[i], std::move(lastBelow)});
        }
        level = std::move(parents);
    }
    built.root = level.front().page;
    return built;
}

namespace {

// A deeper tree is taken for a loop: a page holds six entries or more, and Jet builds no tree
// of more than a few levels.
constexpr std::size_t kMaxIndexDepth = 16;

[[noreturn]] void notATree() { throw UnsupportedIndex("it is not a tree of index pages"); }

// An index page as read for a change: its header fields and its entries, whole.
struct IndexPage {
    std::uint32_t number = 0;
    bool leaf = true;
    std::uint32_t owner = 0;
    std::uint32_t previous = 0;
    std::uint32_t next = 0;
    std::uint8_t level = 0;
    bool compressed = false;  // stored with the prefix its entries share (as Access stores pages)
    IndexPageContent content;

    static IndexPage read(const PageFile& file, std::uint32_t number) {
        if (number >= file.pageCount()) notATree();
        const Page& page = file.page(number);
        if (page[0] != kIndexLeafPage && page[0] != kIndexNodePage) notATree();
        IndexPage read{number,
                       page[0] == kIndexLeafPage,
                       get32(page.data() + kOwnerOffset),
                       get32(page.data() + kIndexPreviousOffset),
                       get32(page.data() + kIndexNextOffset),
                       page[kIndexLevelOffset],
                       get16(page.data() + kIndexPrefixOffset) != 0,
                       {indexPageEntries(page), get32(page.data() + kIndexTailOffset)}};
        if (!read.leaf)
            for (const Bytes& entry : read.content.entries)
                if (entry.size() <= kIndexChildPageSize) throw UnsupportedIndex("its page " + std::to_string(number) + " has a node entry cut short");
        return read;
    }
    std::size_t prefix() const { return compressed ? sharedPrefixOf(content.entries, leaf) : 0; }
    bool fits() const { return storedSize(content.entries, prefix()) <= kEntryCapacity; }
    void write(PageFile& file) const {
        writeIndexPage(file.page(number), leaf, owner, previous, next, level, content, prefix());
    }
    // The last leaf entry below this page, when it has no tail.
    Bytes lastBelow() const { return leaf ? content.entries.back() : keyOf(content.entries.back()); }
};

// The bytes the entries `from` to `to` (not included) of a page take stored whole, or with the
// prefix they share.
std::size_t rangeSize(const IndexPage& page, std::size_t from, std::size_t to, bool compressed) {
    const std::vector<Bytes>& entries = page.content.entries;
    std::size_t size = 0;
    for (std::size_t i = from; i < to; ++i) size += entries[i].size();
    if (!compressed || to - from < 2) return size;
    return size - sharedBetween(entries[from], entries[to - 1], page.leaf) * (to - from - 1);
}

// Where entries that fill more than a page are divided: the two parts as near the same size as
// entries allow, each fitting a page, stored as the page is stored; a page stored whole whose
// entries two pages hold only with their shared prefixes is divided so (`compressed`).
struct Split {
    std::size_t at = 0;
    bool compressed = false;
};
Split splitPoint(const IndexPage& page) {
    const std::size_t count = page.content.entries.size();
    for (const bool compressed : {page.compressed, true}) {
        std::size_t best = 0, bestDifference = SIZE_MAX;
        for (std::size_t k = 1; k < count; ++k) {
            const std::size_t left = rangeSize(page, 0, k, compressed), right = rangeSize(page, k, count, compressed);
            const std::size_t difference = left > right ? left - right : right - left;
            if (left <= kEntryCapacity && right <= kEntryCapacity && difference < bestDifference) {
                best = k;
                bestDifference = difference;
            }
        }
        if (best != 0) return {best, compressed};
    }
    throw UnsupportedIndex("its page " + std::to_string(page.number) + " holds entries that two pages cannot hold");
}

// A page of `like`'s kind, level and table holding some of its entries.
IndexPage partOf(const IndexPage& like, std::uint32_t number, std::vector<Bytes> entries, std::uint32_t tail) {
    IndexPage part = like;
    part.number = number;
    part.content = {std::move(entries), tail};
    return part;
}

// One leaf entry inserted into an index (insertIndexEntry), step by step.
class Insertion {
public:
    Insertion(PageFile& file, const IndexEntry& entry) : file_(file), reading_(file), added_(leafEntry(entry)) {}

    IndexInsertion run(std::uint32_t root) {
        IndexPage page = descend(root);
        std::vector<Bytes>& entries = page.content.entries;
        const auto at = entries.insert(std::upper_bound(entries.begin(), entries.end(), added_), added_);
        result_.newKey = isNewKey(page, at);
        ascend(std::move(page));
        return std::move(result_);
    }

private:
    // A node followed down the tree: the entry of the child followed (the entry count for the
    // tail).
    struct Step {
        IndexPage node;
        std::size_t slot;
    };

    // Down the tree to the leaf where the entry sorts: on a node, the first child whose last
    // entry is not below the new one, else the node's tail; a node without a tail (the
    // rightmost node as some writers leave it) takes the new entry into its last child, whose
    // entry then grows to the new one.
    IndexPage descend(std::uint32_t root) {
        IndexPage page = IndexPage::read(reading_, root);
        while (!page.leaf) {
            if (path_.size() >= kMaxIndexDepth) notATree();
            const std::vector<Bytes>& entries = page.content.entries;
            std::size_t slot = 0;
            while (slot < entries.size() && keyOf(entries[slot]) < added_) ++slot;
            std::uint32_t child = 0;
            if (slot < entries.size()) child = childOf(entries[slot]);
            else if (page.content.tail != 0) child = page.content.tail;
            else if (!entries.empty()) child = childOf(entries[--slot]);
            else notATree();
            path_.push_back({std::move(page), slot});
            page = IndexPage::read(reading_, child);
        }
        return page;
    }

    // Entries of one key lie side by side, in the order of their rows: the key is new when
    // neither neighbour of the entry at `at` has it, on this leaf, or the last entry of the leaf
    // before it or the first of the leaf after it.
    bool isNewKey(const IndexPage& leaf, std::vector<Bytes>::const_iterator at) const {
        const std::vector<Bytes>& entries = leaf.content.entries;
        const auto sameKey = [&](const std::optional<Bytes>& other) {
            return other && other->size() == added_.size() &&
                   std::equal(added_.begin(), added_.end() - static_cast<std::ptrdiff_t>(kIndexRowPageSize + 1), other->begin());
        };
        const std::optional<Bytes> before = at != entries.begin() ? std::optional<Bytes>(*(at - 1)) : neighbour(leaf.previous, true);
        const std::optional<Bytes> after = at + 1 != entries.end() ? std::optional<Bytes>(*(at + 1)) : neighbour(leaf.next, false);
        return !sameKey(before) && !sameKey(after);
    }

    // The last or the first entry of the leaf `number` (0: none).
    std::optional<Bytes> neighbour(std::uint32_t number, bool last) const {
        if (number == 0) return std::nullopt;
        const IndexPage other = IndexPage::read(reading_, number);
        if (!other.leaf) notATree();
        if (other.content.entries.empty()) return std::nullopt;
        return last ? other.content.entries.back() : other.content.entries.front();
    }

    // Up the tree: a page that has room is written; one that has none is split, its lower half
    // going to a new page before it in its level's chain, whose entry the page above gets.
    void ascend(IndexPage page) {
        for (;;) {
            std::optional<Bytes> newLeftEntry;  // for the page above: the entry of a new left neighbour
            if (page.fits()) {
                page.write(file_);
            } else if (path_.empty()) {
                splitRoot(page);
                return;
            } else {
                newLeftEntry = splitPage(page);
            }
            if (path_.empty()) return;
            Step step = std::move(path_.back());
            path_.pop_back();
            if (!updateParent(step, std::move(newLeftEntry))) return;
            page = std::move(step.node);
        }
    }

    // The page's entries divided where splitPoint says, the page stored as its parts are.
    std::pair<std::vector<Bytes>, std::vector<Bytes>> divide(IndexPage& page) const {
        const Split split = splitPoint(page);
        page.compressed = split.compressed;
        std::vector<Bytes>& entries = page.content.entries;
        const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(split.at);
        return {std::vector<Bytes>(entries.begin(), middle), std::vector<Bytes>(middle, entries.end())};
    }

    // The root keeps its page: its entries move to two new pages below it.
    void splitRoot(IndexPage& page) {
        auto [lower, upper] = divide(page);
        if (page.previous != 0 || page.next != 0) notATree();
        const std::uint32_t left = file_.allocate(), right = file_.allocate();
        result_.allocated.insert(result_.allocated.end(), {left, right});
        IndexPage lowerPage = partOf(page, left, std::move(lower), 0);
        IndexPage upperPage = partOf(page, right, std::move(upper), page.content.tail);
        lowerPage.next = right;
        upperPage.previous = left;
        lowerPage.write(file_);
        upperPage.write(file_);
        IndexPage node = partOf(page, page.number, {nodeEntry(lowerPage.lastBelow(), left)}, right);
        node.leaf = false;
        node.level = static_cast<std::uint8_t>(page.level + 1);
        node.write(file_);
    }

    // A page below the root split: its lower half goes to a new page before it in its level's
    // chain; the entry of that page for the page above.
    Bytes splitPage(IndexPage& page) {
        auto [lower, upper] = divide(page);
        const std::uint32_t left = file_.allocate();
        result_.allocated.push_back(left);
        IndexPage lowerPage = partOf(page, left, std::move(lower), 0);
        lowerPage.next = page.number;
        lowerPage.write(file_);
        if (page.previous != 0) {
            const std::uint8_t kind = page.leaf ? kIndexLeafPage : kIndexNodePage;
            if (page.previous >= file_.pageCount() || reading_.page(page.previous)[0] != kind) notATree();
            put32(file_.page(page.previous).data() + kIndexNextOffset, left);
        }
        page.previous = left;
        page.content.entries = std::move(upper);
        page.write(file_);
        return nodeEntry(lowerPage.lastBelow(), left);
    }

    // The page above: the entry of the page written grows when the new entry became its last;
    // a new left neighbour gets its entry before it. False when it is left as it was.
    bool updateParent(Step& step, std::optional<Bytes> newLeftEntry) const {
        std::vector<Bytes>& entries = step.node.content.entries;
        bool changed = false;
        if (step.slot < entries.size() && keyOf(entries[step.slot]) < added_) {
            entries[step.slot] = nodeEntry(added_, childOf(entries[step.slot]));
            changed = true;
        }
        if (newLeftEntry) {
            entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(step.slot), std::move(*newLeftEntry));
            changed = true;
        }
        return changed;
    }

    PageFile& file_;
    const PageFile& reading_;
    const Bytes added_;
    std::vector<Step> path_;
    IndexInsertion result_;
};

}  // namespace

IndexInsertion insertIndexEntry(PageFile& file, std::uint32_t root, const IndexEntry& entry) {
    return Insertion(file, entry).run(root);
}

}  // namespace kolmar::jet::format
