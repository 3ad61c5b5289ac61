// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/table_definition.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <string>

#include "jet/format/data_page.h"
#include "jet/format/text_codec.h"
#include "jet/format/usage_map.h"
#include "platform/ascii_text.h"
#include "platform/error.h"
#include "platform/unicode_text.h"

namespace kolmar::jet::format {

bool isFixedLength(JetType type) {
    switch (type) {
        case JetType::Boolean:
        case JetType::Byte:
        case JetType::Integer:
        case JetType::Long:
        case JetType::Double:
        case JetType::DateTime:
            return true;
        default:
            return false;
    }
}

bool isLongValue(JetType type) { return type == JetType::Memo || type == JetType::Ole; }

std::uint16_t fixedSize(JetType type) {
    switch (type) {
        case JetType::Boolean: return 1;  // the definition's length; the value is a presence bit
        case JetType::Byte: return 1;
        case JetType::Integer: return 2;
        case JetType::Long: return 4;
        case JetType::Double:
        case JetType::DateTime: return 8;
        default: return 0;
    }
}

namespace {

// The bytes a fixed column's value takes in the fixed area (none for a Boolean, whose value is
// its bit of the null mask).
std::uint16_t fixedAreaBytes(const ColumnDefinition& column) {
    if (column.type == JetType::Boolean) return 0;
    return isFixedLength(column.type) ? fixedSize(column.type) : column.length;
}

}  // namespace

TableDefinition laidOut(TableDefinition table) {
    int fixedArea = 0;
    int variables = 0;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        ColumnDefinition& column = table.columns[i];
        column.number = static_cast<int>(i);
        column.fixed = isFixedLength(column.type) || (column.type == JetType::Text && column.fixed);
        if (column.fixed) {
            column.fixedOffset = fixedArea;
            column.variableIndex = variables;
            fixedArea += fixedAreaBytes(column);
        } else {
            column.fixedOffset = 0;
            column.variableIndex = variables++;
        }
    }
    return table;
}

std::uint16_t fixedAreaSize(const TableDefinition& table) {
    std::uint16_t size = 0;
    for (const ColumnDefinition& column : table.columns)
        if (column.fixed) size = static_cast<std::uint16_t>(size + fixedAreaBytes(column));
    return size;
}

std::uint16_t variableColumnCount(const TableDefinition& table) {
    return static_cast<std::uint16_t>(
        std::count_if(table.columns.begin(), table.columns.end(), [](const ColumnDefinition& column) { return !column.fixed; }));
}

bool hasVariableColumns(const TableDefinition& table) {
    return std::any_of(table.columns.begin(), table.columns.end(), [](const ColumnDefinition& column) { return !column.fixed; });
}

IndexDefinition primaryKeyIndex(int column) {
    IndexDefinition key;
    key.name = "PrimaryKey";
    key.columns = {column};
    key.flags = kWrittenByJet4 | kUnique | kRequired;
    key.primaryKey = true;
    return key;
}

bool liesAlike(const ColumnDefinition& a, const ColumnDefinition& b) {
    if (a.number != b.number || a.type != b.type || a.fixed != b.fixed) return false;
    if (!a.fixed) return a.variableIndex == b.variableIndex;
    return a.type == JetType::Boolean || a.fixedOffset == b.fixedOffset;
}

std::vector<std::uint32_t> FileTable::usageMapRows() const {
    std::vector<std::uint32_t> rows{storage.usedPages, storage.freePages};
    if (!indexesRead) return rows;
    for (const TableStorage::Index& index : storage.indexes) rows.push_back(index.usedPages);
    for (const TableStorage::LongColumn& column : storage.longColumns) rows.insert(rows.end(), {column.usedPages, column.freePages});
    return rows;
}

// Reading.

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
    const Layout& layout = pages.layout();
    PageBuffer bytes;
    for (std::uint32_t page = firstPage; page != 0;) {
        if (std::find(seen.begin(), seen.end(), page) != seen.end() || seen.size() >= kMaximumDefinitionPages)
            pages.damaged(what + " runs in a circle");
        seen.push_back(page);
        pages.readPage(page, buffer, what);
        if (buffer[0] != kTableDefinitionPage)
            pages.damaged(what + " (page " + std::to_string(page) + ") is not a table definition page");
        const std::size_t from = bytes.empty() ? 0 : layout.definitionContinuationStart;
        bytes.insert(bytes.end(), buffer.begin() + static_cast<std::ptrdiff_t>(from), buffer.end());
        page = u32(buffer, layout.nextDefinitionPageOffset);
    }
    return bytes;
}

// Reads the parts of one definition's bytes in the order they lie, from the column entries on.
class DefinitionReader {
public:
    DefinitionReader(PageReader& pages, const PageBuffer& definition, const std::string& what, FileTable& table)
        : pages_(pages), layout_(pages.layout()), definition_(definition), what_(what), table_(table) {}

    void readCounts();
    void readColumns();
    void readColumnNames();
    // The indexes and long columns after the column names. Rows are read without them, so that
    // what does not add up here only leaves `indexesRead` false.
    void readIndexes();

private:
    [[noreturn]] void bad(const std::string& detail) const { pages_.damaged(what_ + " " + detail); }
    bool fits(std::size_t bytes) const { return at_ + bytes <= definition_.size(); }
    std::size_t nameLength() const { return layout_.nameLengthSize == 1 ? definition_[at_] : u16(definition_, at_); }
    ColumnDefinition columnAt(std::size_t entry) const;
    void checkColumn(const ColumnDefinition& column, std::size_t i, std::set<int>& numbers) const;
    void checkColumnName(const std::string& name, std::size_t i, std::set<std::string>& folded) const;
    bool readPhysicalIndexes();
    bool readLogicalIndexes();
    bool readLongColumns();

    PageReader& pages_;
    const Layout& layout_;
    const PageBuffer& definition_;
    const std::string& what_;
    FileTable& table_;
    std::size_t columnCount_ = 0;
    std::uint32_t logicalIndexCount_ = 0;
    std::uint32_t realIndexCount_ = 0;
    std::size_t columnsStart_ = 0;
    std::size_t at_ = 0;
    std::vector<std::size_t> logicalToReal_;
};

void DefinitionReader::readCounts() {
    columnCount_ = u16(definition_, layout_.columnCountOffset);
    logicalIndexCount_ = u32(definition_, layout_.logicalIndexCountOffset);
    realIndexCount_ = u32(definition_, layout_.realIndexCountOffset);
    if (columnCount_ > kMaxColumns) bad("lists " + std::to_string(columnCount_) + " columns");
    if (logicalIndexCount_ > kMaximumIndexes || realIndexCount_ > kMaximumIndexes)
        bad("lists " + std::to_string(std::max(logicalIndexCount_, realIndexCount_)) + " indexes");
    // The column entries follow the row counts of the physical indexes; the names follow them.
    columnsStart_ = layout_.definitionBlockSize + realIndexCount_ * layout_.realIndexCountsSize;
    at_ = columnsStart_ + columnCount_ * layout_.columnEntrySize;
    if (at_ > definition_.size())
        bad("lists " + std::to_string(columnCount_) + " columns and " + std::to_string(realIndexCount_) +
            " indexes, more than its " + std::to_string(definition_.size()) + " bytes hold");
    table_.storage.rowCount = u32(definition_, layout_.tableRowCountOffset);
    table_.storage.usedPages = u32(definition_, layout_.usedPagesOffset);
    table_.storage.freePages = u32(definition_, layout_.freePagesOffset);
    table_.system = definition_[layout_.tableTypeOffset] == kSystemTable;
}

ColumnDefinition DefinitionReader::columnAt(std::size_t entry) const {
    ColumnDefinition column;
    const std::uint8_t flags = definition_[entry + layout_.columnFlagsOffset];
    column.type = static_cast<JetType>(definition_[entry + layout_.columnTypeOffset]);
    column.number = u16(definition_, entry + layout_.columnNumberOffset);
    column.variableIndex = u16(definition_, entry + layout_.columnVariableIndexOffset);
    column.fixed = (flags & kFixedLength) != 0;
    column.extraFlags = flags & (kHiddenSystemColumn | kSecurityIdentifier);
    column.fixedOffset = u16(definition_, entry + layout_.columnFixedOffsetOffset);
    column.length = u16(definition_, entry + layout_.columnLengthOffset);
    column.sortOrder = u16(definition_, entry + layout_.columnSortOrderOffset);
    if (layout_.columnSortOrderVersionOffset != 0) {
        column.sortOrderVersion = definition_[entry + layout_.columnSortOrderVersionOffset];
        // Jet 4 keeps the compression flag in the byte after the column flags.
        column.unicodeCompression = (definition_[entry + layout_.columnFlagsOffset + 1] & 0x01) != 0;
    }
    return column;
}

void DefinitionReader::checkColumn(const ColumnDefinition& column, std::size_t i, std::set<int>& numbers) const {
    const std::string which = "column " + std::to_string(i + 1);
    if (static_cast<std::size_t>(column.number) >= kMaxColumns || !numbers.insert(column.number).second)
        bad("gives " + which + " the impossible number " + std::to_string(column.number));
    if (static_cast<std::size_t>(column.variableIndex) >= kMaxColumns)
        bad("gives " + which + " the impossible place " + std::to_string(column.variableIndex) +
            " among the variable-length values");
    // The fixed offset of a variable-length column means nothing (Access leaves any value there).
    if ((column.fixed && static_cast<std::size_t>(column.fixedOffset) > layout_.pageSize) ||
        static_cast<std::size_t>(column.length) > layout_.pageSize)
        bad("gives " + which + " an impossible size or offset (" + std::to_string(column.length) + " bytes at " +
            std::to_string(column.fixedOffset) + ")");
}

void DefinitionReader::readColumns() {
    std::set<int> numbers;
    for (std::size_t i = 0; i < columnCount_; ++i) {
        ColumnDefinition column = columnAt(columnsStart_ + i * layout_.columnEntrySize);
        checkColumn(column, i, numbers);
        table_.columns.push_back(std::move(column));
    }
}

void DefinitionReader::checkColumnName(const std::string& name, std::size_t i, std::set<std::string>& folded) const {
    const std::string which = "column " + std::to_string(i + 1);
    if (characterCount(name) > kMaxNameLength)
        bad("gives " + which + " a name of " + std::to_string(characterCount(name)) + " characters, more than the " +
            std::to_string(kMaxNameLength) + " a name may have");
    if (hasControlCharacter(name)) bad("gives " + which + " a name with control characters");
    if (!folded.insert(platform::lowerCase(name)).second) bad("has two columns named " + name);
}

void DefinitionReader::readColumnNames() {
    std::set<std::string> folded;
    for (std::size_t i = 0; i < columnCount_; ++i) {
        const std::string which = "column " + std::to_string(i + 1);
        if (!fits(layout_.nameLengthSize)) bad("ends before the name of " + which);
        const std::size_t length = nameLength();
        at_ += layout_.nameLengthSize;
        if (length == 0) bad("gives " + which + " an empty name");
        if (!fits(length))
            bad("gives " + which + " a name of " + std::to_string(length) + " bytes, beyond the end of the definition");
        if (!pages_.isJet3() && length % 2 != 0)
            bad("gives " + which + " a name of an odd number of bytes (" + std::to_string(length) + ")");
        std::string name = decodeText(pages_, definition_.data() + at_, length);
        at_ += length;
        checkColumnName(name, i, folded);
        table_.columns[i].name = std::move(name);
    }
    // The index entries follow the names; their count must fit what is left.
    if (!fits(static_cast<std::size_t>(realIndexCount_) * layout_.realIndexEntrySize +
              static_cast<std::size_t>(logicalIndexCount_) * layout_.logicalIndexEntrySize))
        bad("lists " + std::to_string(logicalIndexCount_) + " indexes, more than its bytes hold");
}

bool DefinitionReader::readPhysicalIndexes() {
    for (std::uint32_t i = 0; i < realIndexCount_; ++i, at_ += layout_.realIndexEntrySize) {
        IndexDefinition index;
        for (std::size_t k = 0; k < kMaxIndexColumns; ++k) {
            const std::uint16_t column = u16(definition_, at_ + layout_.realIndexColumnsOffset + 3 * k);
            if (column != kNoColumn) index.columns.push_back(column);
        }
        index.flags = definition_[at_ + layout_.realIndexFlagsOffset];
        const std::size_t counts = layout_.definitionBlockSize + i * layout_.realIndexCountsSize;
        table_.storage.indexes.push_back({u32(definition_, at_ + layout_.realIndexUsedPagesOffset),
                                          u32(definition_, at_ + layout_.realIndexRootOffset),
                                          u32(definition_, counts + layout_.realIndexDistinctKeysOffset)});
        table_.indexes.push_back(std::move(index));
    }
    return true;
}

bool DefinitionReader::readLogicalIndexes() {
    for (std::uint32_t i = 0; i < logicalIndexCount_; ++i, at_ += layout_.logicalIndexEntrySize) {
        const std::size_t real = u32(definition_, at_ + layout_.logicalIndexRealIndexOffset);
        if (real >= realIndexCount_) return false;
        if (definition_[at_ + layout_.logicalIndexKindOffset] == kPrimaryKeyIndex) table_.indexes[real].primaryKey = true;
        logicalToReal_.push_back(real);
        table_.indexListing.push_back(static_cast<int>(real));
    }
    for (std::size_t real : logicalToReal_) {
        if (!fits(layout_.nameLengthSize)) return false;
        const std::size_t length = nameLength();
        at_ += layout_.nameLengthSize;
        if (!fits(length)) return false;
        std::string& name = table_.indexes[real].name;
        if (name.empty()) name = decodeText(pages_, definition_.data() + at_, length);
        at_ += length;
    }
    return true;
}

bool DefinitionReader::readLongColumns() {
    while (true) {
        if (!fits(2)) return false;
        const std::uint16_t column = u16(definition_, at_);
        at_ += 2;
        if (column == kNoColumn) return true;
        if (!fits(8)) return false;
        table_.storage.longColumns.push_back({column, u32(definition_, at_), u32(definition_, at_ + 4)});
        at_ += 8;
    }
}

void DefinitionReader::readIndexes() {
    table_.indexesRead = readPhysicalIndexes() && readLogicalIndexes() && readLongColumns();
}

}  // namespace

FileTable readTableDefinition(PageReader& pages, const std::string& name, std::uint32_t definitionPage,
                              PageBuffer& buffer, PageBuffer& mapPage) {
    const std::string what = "the definition of table " + name;
    FileTable table;
    table.name = name;
    table.definitionPage = definitionPage;
    const PageBuffer definition = definitionBytes(pages, definitionPage, what, buffer, table.definitionPages);
    DefinitionReader reader(pages, definition, what, table);
    reader.readCounts();
    reader.readColumns();
    reader.readColumnNames();
    reader.readIndexes();
    std::sort(table.columns.begin(), table.columns.end(),
              [](const ColumnDefinition& a, const ColumnDefinition& b) { return a.number < b.number; });
    rowAt(pages, table.storage.freePages, buffer, "the free-space list of table " + name);
    table.dataPages = usageMapPages(pages, table.storage.usedPages, "table " + name, buffer, mapPage);
    return table;
}

// Writing.

namespace {

std::vector<int> listing(const std::vector<int>& given, std::size_t count) {
    if (!given.empty()) return given;
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

void appendName(Bytes& def, const std::string& name) {
    const Bytes encoded = encodeName(platform::utf16FromUtf8(name).value_or(u""));
    append16(def, static_cast<std::uint32_t>(encoded.size()));
    appendBytes(def, encoded);
}

// The page header and the table's own fields, up to the row statistics of its indexes.
void appendTableHeader(Bytes& def, const TableDefinition& table, const TableStorage& storage) {
    const auto columnCount = static_cast<std::uint32_t>(table.columns.size());
    const auto indexCount = static_cast<std::uint32_t>(table.indexes.size());
    append8(def, kTableDefinitionPage);
    append8(def, kPageMark);
    append16(def, 0);  // free space, filled in at the end
    append32(def, 0);  // no continuation page
    append32(def, 0);  // length, filled in at the end
    append32(def, kStructureTag);
    append32(def, storage.rowCount);
    append32(def, 0);  // next autonumber
    append8(def, 0x01);
    def.resize(kLayout.tableTypeOffset, 0);
    append8(def, table.system ? kSystemTable : kUserTable);
    append16(def, columnCount);  // columns a row may have
    append16(def, variableColumnCount(table));
    append16(def, columnCount);
    append32(def, indexCount);  // logical indexes
    append32(def, indexCount);  // physical indexes
    append32(def, storage.usedPages);
    append32(def, storage.freePages);
    for (std::size_t i = 0; i < indexCount; ++i) {
        append32(def, 0);
        append32(def, storage.indexes.at(i).distinctKeys);  // unique entries
        append32(def, 0);
    }
}

void appendColumn(Bytes& def, const TableDefinition& table, const ColumnDefinition& column) {
    append8(def, static_cast<std::uint8_t>(column.type));
    append32(def, kStructureTag);
    append16(def, static_cast<std::uint32_t>(column.number));
    append16(def, static_cast<std::uint32_t>(column.variableIndex));
    append16(def, table.system ? 0 : static_cast<std::uint32_t>(column.number));  // column id
    append16(def, column.sortOrder);
    append8(def, 0);
    append8(def, column.sortOrderVersion);
    append8(def, (column.fixed ? kFixedLength : 0) | kUpdatable | column.extraFlags);
    append8(def, column.unicodeCompression ? 0x01 : 0x00);
    append32(def, 0);
    append16(def, column.fixed ? static_cast<std::uint32_t>(column.fixedOffset) : 0);
    append16(def, isFixedLength(column.type) ? fixedSize(column.type) : column.length);
}

void appendPhysicalIndex(Bytes& def, const IndexDefinition& index, const TableStorage::Index& stored) {
    append32(def, kIndexColumnsTag);
    for (std::size_t k = 0; k < kMaxIndexColumns; ++k) {
        if (k < index.columns.size()) {
            append16(def, static_cast<std::uint32_t>(index.columns[k]));
            append8(def, 0x01);  // ascending
        } else {
            append16(def, kNoColumn);
            append8(def, 0x00);
        }
    }
    append32(def, stored.usedPages);
    append32(def, stored.root);
    append32(def, 0);
    append8(def, index.flags);
    def.resize(def.size() + 5, 0);
}

void appendLogicalIndex(Bytes& def, const IndexDefinition& index, int number) {
    append32(def, kStructureTag);
    append32(def, static_cast<std::uint32_t>(number));  // logical index number
    append32(def, static_cast<std::uint32_t>(number));  // its physical index
    append8(def, 0);                                     // no relation
    append32(def, 0xFFFFFFFF);
    append32(def, 0);
    append8(def, index.cascade);
    append8(def, index.cascade);
    append8(def, index.primaryKey ? kPrimaryKeyIndex : 0x00);
    append32(def, 0);
}

// The long columns' usage maps, in the order the definition lists the columns.
void appendLongColumns(Bytes& def, const std::vector<int>& columnOrder, const TableStorage& storage) {
    for (int number : columnOrder) {
        for (const TableStorage::LongColumn& longColumn : storage.longColumns) {
            if (longColumn.column != number) continue;
            append16(def, static_cast<std::uint32_t>(longColumn.column));
            append32(def, longColumn.usedPages);
            append32(def, longColumn.freePages);
        }
    }
    append16(def, kNoColumn);
}

}  // namespace

void writeTableDefinition(Page& page, const TableDefinition& table, const TableStorage& storage) {
    Bytes def;
    def.reserve(kPageSize);
    appendTableHeader(def, table, storage);
    const std::vector<int> columnOrder = listing(table.columnListing, table.columns.size());
    for (int number : columnOrder) appendColumn(def, table, table.columns[number]);
    for (int number : columnOrder) appendName(def, table.columns[number].name);
    for (std::size_t i = 0; i < table.indexes.size(); ++i) appendPhysicalIndex(def, table.indexes[i], storage.indexes.at(i));
    const std::vector<int> indexOrder = listing(table.indexListing, table.indexes.size());
    for (int number : indexOrder) appendLogicalIndex(def, table.indexes[number], number);
    for (int number : indexOrder) appendName(def, table.indexes[number].name);
    appendLongColumns(def, columnOrder, storage);

    if (def.size() + 8 > kPageSize) {
        throw Error("The definition of table \"" + table.name + "\" does not fit on a page (" + std::to_string(def.size()) +
                    " bytes); give it fewer or shorter-named columns");
    }
    put32(def.data() + 8, static_cast<std::uint32_t>(def.size()));
    put16(def.data() + 2, static_cast<std::uint32_t>(kPageSize - def.size() - 8));
    page.fill(0);
    std::copy(def.begin(), def.end(), page.begin());
}

}  // namespace kolmar::jet::format
