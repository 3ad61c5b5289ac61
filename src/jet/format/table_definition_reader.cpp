// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/table_definition_reader.h"

#include <algorithm>
#include <set>
#include <vector>

#include "jet/format/data_rows.h"
#include "jet/format/text_decoding.h"
#include "jet/format/usage_map.h"
#include "platform/ascii_text.h"

namespace kolmar::jet::format {

namespace {

// More definition pages than this for one table are a loop or damage: 255 columns with their
// names and 32 indexes fill a few pages at most.
constexpr std::size_t kMaximumDefinitionPages = 64;
// Index counts beyond this are damage.
constexpr std::uint32_t kMaximumIndexes = 256;

// Characters of a UTF-8 text (the bytes that begin one).
std::size_t characterCount(const std::string& utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool hasControlCharacter(const std::string& utf8) {
    return std::any_of(utf8.begin(), utf8.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// The definition's bytes: its first page whole, then each continuation page from the
// continuation start on.
PageBuffer definitionBytes(PageReader& pages, std::uint32_t firstPage, const std::string& what, PageBuffer& buffer,
                           std::vector<std::uint32_t>& seen) {
    const format::Layout& layout = pages.layout();
    PageBuffer bytes;
    for (std::uint32_t page = firstPage; page != 0;) {
        if (std::find(seen.begin(), seen.end(), page) != seen.end() || seen.size() >= kMaximumDefinitionPages)
            pages.damaged(what + " runs in a circle");
        seen.push_back(page);
        pages.readPage(page, buffer, what);
        if (buffer[0] != format::kTableDefinitionPage)
            pages.damaged(what + " (page " + std::to_string(page) + ") is not a table definition page");
        const std::size_t from = bytes.empty() ? 0 : layout.definitionContinuationStart;
        bytes.insert(bytes.end(), buffer.begin() + static_cast<std::ptrdiff_t>(from), buffer.end());
        page = u32(buffer, layout.nextDefinitionPageOffset);
    }
    return bytes;
}

// The indexes and long columns from `at` on (after the column names). Rows are read without
// them, so that what does not add up here only leaves `indexesRead` false.
void readIndexes(const PageReader& pages, const PageBuffer& definition, std::size_t at, std::uint32_t realCount,
                 std::uint32_t logicalCount, FileTable& table) {
    const format::Layout& layout = pages.layout();
    const auto fits = [&](std::size_t bytes) { return at + bytes <= definition.size(); };
    if (!fits(realCount * layout.realIndexEntrySize + logicalCount * layout.logicalIndexEntrySize)) return;
    for (std::uint32_t i = 0; i < realCount; ++i, at += layout.realIndexEntrySize) {
        FileIndex index;
        for (std::size_t k = 0; k < format::kMaxIndexColumns; ++k) {
            const std::uint16_t column = u16(definition, at + layout.realIndexColumnsOffset + 3 * k);
            if (column != format::kNoColumn) index.columns.push_back(column);
        }
        index.usedPages = u32(definition, at + layout.realIndexUsedPagesOffset);
        index.root = u32(definition, at + layout.realIndexRootOffset);
        index.flags = definition[at + layout.realIndexFlagsOffset];
        table.indexes.push_back(std::move(index));
    }
    for (std::uint32_t i = 0; i < logicalCount; ++i, at += layout.logicalIndexEntrySize) {
        FileLogicalIndex index;
        index.realIndex = u32(definition, at + layout.logicalIndexRealIndexOffset);
        index.primaryKey = definition[at + layout.logicalIndexKindOffset] == format::kPrimaryKeyIndex;
        if (index.realIndex >= realCount) return;
        table.logicalIndexes.push_back(std::move(index));
    }
    for (FileLogicalIndex& index : table.logicalIndexes) {
        if (!fits(layout.nameLengthSize)) return;
        const std::size_t length = layout.nameLengthSize == 1 ? definition[at] : u16(definition, at);
        at += layout.nameLengthSize;
        if (!fits(length)) return;
        index.name = decodeText(pages, definition.data() + at, length);
        at += length;
    }
    while (true) {
        if (!fits(2)) return;
        const std::uint16_t column = u16(definition, at);
        at += 2;
        if (column == format::kNoColumn) break;
        if (!fits(8)) return;
        table.longColumns.push_back({column, u32(definition, at), u32(definition, at + 4)});
        at += 8;
    }
    table.indexesRead = true;
}

}  // namespace

FileTable readTableDefinition(PageReader& pages, const std::string& name, std::uint32_t definitionPage,
                              PageBuffer& buffer, PageBuffer& mapPage) {
    const format::Layout& layout = pages.layout();
    const std::string what = "the definition of table " + name;
    FileTable table;
    const PageBuffer definition = definitionBytes(pages, definitionPage, what, buffer, table.definitionPages);
    const auto bad = [&](const std::string& detail) { pages.damaged(what + " " + detail); };

    const std::size_t columnCount = u16(definition, layout.columnCountOffset);
    const std::uint32_t logicalIndexCount = u32(definition, layout.logicalIndexCountOffset);
    const std::uint32_t realIndexCount = u32(definition, layout.realIndexCountOffset);
    if (columnCount > format::kMaxColumns) bad("lists " + std::to_string(columnCount) + " columns");
    if (logicalIndexCount > kMaximumIndexes || realIndexCount > kMaximumIndexes)
        bad("lists " + std::to_string(std::max(logicalIndexCount, realIndexCount)) + " indexes");

    // The column entries follow the row counts of the physical indexes; the names follow them.
    const std::size_t columnsStart = layout.definitionBlockSize + realIndexCount * layout.realIndexCountsSize;
    std::size_t at = columnsStart + columnCount * layout.columnEntrySize;
    if (at > definition.size())
        bad("lists " + std::to_string(columnCount) + " columns and " + std::to_string(realIndexCount) +
            " indexes, more than its " + std::to_string(definition.size()) + " bytes hold");

    table.name = name;
    table.definitionPage = definitionPage;
    std::set<int> numbers;
    for (std::size_t i = 0; i < columnCount; ++i) {
        const std::size_t entry = columnsStart + i * layout.columnEntrySize;
        FileColumn column;
        column.type = static_cast<format::JetType>(definition[entry + layout.columnTypeOffset]);
        column.number = u16(definition, entry + layout.columnNumberOffset);
        column.variableIndex = u16(definition, entry + layout.columnVariableIndexOffset);
        column.fixed = (definition[entry + layout.columnFlagsOffset] & format::kFixedLength) != 0;
        column.fixedOffset = u16(definition, entry + layout.columnFixedOffsetOffset);
        column.size = u16(definition, entry + layout.columnLengthOffset);
        column.sortOrder = static_cast<std::uint16_t>(u16(definition, entry + layout.columnSortOrderOffset));
        if (layout.columnSortOrderVersionOffset != 0)
            column.sortOrderVersion = definition[entry + layout.columnSortOrderVersionOffset];
        const std::string which = "column " + std::to_string(i + 1);
        if (static_cast<std::size_t>(column.number) >= format::kMaxColumns || !numbers.insert(column.number).second)
            bad("gives " + which + " the impossible number " + std::to_string(column.number));
        if (static_cast<std::size_t>(column.variableIndex) >= format::kMaxColumns)
            bad("gives " + which + " the impossible place " + std::to_string(column.variableIndex) +
                " among the variable-length values");
        // The fixed offset of a variable-length column means nothing (Access leaves any value there).
        if ((column.fixed && static_cast<std::size_t>(column.fixedOffset) > layout.pageSize) ||
            static_cast<std::size_t>(column.size) > layout.pageSize)
            bad("gives " + which + " an impossible size or offset (" + std::to_string(column.size) + " bytes at " +
                std::to_string(column.fixedOffset) + ")");
        if (!column.fixed) table.hasVariableColumns = true;
        table.columns.push_back(std::move(column));
    }

    std::set<std::string> folded;
    for (std::size_t i = 0; i < columnCount; ++i) {
        const std::string which = "column " + std::to_string(i + 1);
        if (at + layout.nameLengthSize > definition.size()) bad("ends before the name of " + which);
        const std::size_t length = layout.nameLengthSize == 1 ? definition[at] : u16(definition, at);
        at += layout.nameLengthSize;
        if (length == 0) bad("gives " + which + " an empty name");
        if (at + length > definition.size())
            bad("gives " + which + " a name of " + std::to_string(length) + " bytes, beyond the end of the definition");
        if (!pages.isJet3() && length % 2 != 0)
            bad("gives " + which + " a name of an odd number of bytes (" + std::to_string(length) + ")");
        std::string columnName = decodeText(pages, definition.data() + at, length);
        at += length;
        if (characterCount(columnName) > format::kMaxNameLength)
            bad("gives " + which + " a name of " + std::to_string(characterCount(columnName)) +
                " characters, more than the " + std::to_string(format::kMaxNameLength) + " a name may have");
        if (hasControlCharacter(columnName)) bad("gives " + which + " a name with control characters");
        if (!folded.insert(platform::lowerCase(columnName)).second) bad("has two columns named " + columnName);
        table.columns[i].name = std::move(columnName);
    }

    // The index entries follow the names; their count must fit what is left.
    const std::size_t indexBytes = static_cast<std::size_t>(realIndexCount) * layout.realIndexEntrySize +
                                   static_cast<std::size_t>(logicalIndexCount) * layout.logicalIndexEntrySize;
    if (at + indexBytes > definition.size())
        bad("lists " + std::to_string(logicalIndexCount) + " indexes, more than its bytes hold");

    readIndexes(pages, definition, at, realIndexCount, logicalIndexCount, table);

    std::sort(table.columns.begin(), table.columns.end(),
              [](const FileColumn& a, const FileColumn& b) { return a.number < b.number; });

    table.rowCount = u32(definition, layout.tableRowCountOffset);
    table.usedPagesPointer = u32(definition, layout.usedPagesOffset);
    table.freePagesPointer = u32(definition, layout.freePagesOffset);
    rowAt(pages, table.freePagesPointer, buffer, "the free-space list of table " + name);
    table.dataPages = usageMapPages(pages, table.usedPagesPointer, "table " + name, buffer, mapPage);
    return table;
}

}  // namespace kolmar::jet::format
