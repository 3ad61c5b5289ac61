// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Jet database file format, as the reader, the writer and the changer of ".mdb" files all
// see it: page kinds, the places of the fields of each page kind per version (Jet 3 files of
// Access 97, Jet 4 files of Access 2000 to 2003), and the flags the fields hold. Multi-byte
// numbers are little-endian, except inside index entries.
//
// A file is a sequence of pages (2048 bytes in Jet 3, 4096 in Jet 4). Page 0 describes the
// database, page 1 is the map of free pages, page 2 holds the definition of the catalog
// MSysObjects, whose rows name every other object and, for a table, its definition page.

#include <cstddef>
#include <cstdint>

namespace kolmar::jet::format {

// The first byte of a page; the second is always 0x01 (kPageMark) except on page 0.
enum PageType : std::uint8_t {
    kHeaderPage = 0x00,
    kDataPage = 0x01,
    kTableDefinitionPage = 0x02,
    kIndexNodePage = 0x03,
    kIndexLeafPage = 0x04,
    kUsageMapPage = 0x05,
};
inline constexpr std::uint8_t kPageMark = 0x01;

// Pages every file has in the same place. The map of free pages is the first row of page 1, a
// usage map (below) in which a set bit marks a page free for allocation; the pages from the end
// of the file on are marked free, a page before an inline map's window or in a stretch of a
// reference map without a bitmap page is in use.
inline constexpr std::uint32_t kDatabaseDefinitionPage = 0;
inline constexpr std::uint32_t kGlobalUsageMapPage = 1;
inline constexpr std::uint32_t kCatalogDefinitionPage = 2;

// Page 0: "Standard Jet DB" after four bytes 00 01 00 00, then the version (0 Jet 3, 1 Jet 4).
inline constexpr std::size_t kSignatureOffset = 4;
inline constexpr char kJetSignature[] = "Standard Jet DB";  // written with its closing NUL
inline constexpr std::size_t kVersionOffset = 0x14;
inline constexpr std::uint32_t kJet3Version = 0;
inline constexpr std::uint32_t kJet4Version = 1;
// The database key: when not zero, every page after the first is encrypted.
inline constexpr std::size_t kDatabaseKeyOffset = 0x3E;

// Data pages: rows stored from the end of the page towards its header; after the header a
// table of row offsets, whose top bits mark a deleted row and a row that moved to another page
// (its place then holds a row pointer to where it lives now). A data page names its owner: the
// definition page of its table, "LVAL" for long values, 0 for usage maps. Access leaves a page
// it frees as it was (its kind and owner still in its header; the definition page of a dropped
// table has been seen as kind 0x08): only the map of free pages and the usage maps say whether
// a page is in use.
inline constexpr std::size_t kFreeSpaceOffset = 2;
inline constexpr std::size_t kOwnerOffset = 4;
inline constexpr std::uint16_t kDeletedRow = 0x8000;
inline constexpr std::uint16_t kOverflowRow = 0x4000;
inline constexpr std::uint16_t kRowOffsetMask = 0x1FFF;
inline constexpr std::uint32_t kLongValueOwner = 0x4C41564C;  // "LVAL"
inline constexpr std::size_t kMaxRowsPerDataPage = 255;       // row numbers are one byte in pointers

// A row pointer (long values, moved rows, usage maps of a definition): the page number in the
// upper three bytes, the row number on that page in the low byte.
inline constexpr std::uint32_t pointerPage(std::uint32_t pointer) { return pointer >> 8; }
inline constexpr unsigned pointerRow(std::uint32_t pointer) { return pointer & 0xFF; }
inline constexpr std::uint32_t makePointer(std::uint32_t page, unsigned row) { return (page << 8) | (row & 0xFF); }

// The 12 bytes a row holds for a long value (Memo, OLE): its length in the low 30 bits, its
// kind in the top two (in the row after this reference; one row of a long-value page; a chain
// of rows, each beginning with the pointer to the next), then the row pointer.
inline constexpr std::size_t kLongValueReferenceSize = 12;
inline constexpr std::uint32_t kInlineLongValue = 0x80000000;
inline constexpr std::uint32_t kSingleRowLongValue = 0x40000000;
inline constexpr std::uint32_t kLongValueLengthMask = 0x3FFFFFFF;

// Usage maps: the pages a table, an index or a long column owns, kept as a row of a data page.
// An inline map holds a start page and a bitmap of the pages from it on (its window); a
// reference map holds the numbers of bitmap pages (type kUsageMapPage, then kPageMark, two zero
// bytes and the bits), the n-th covering the n-th stretch of pagesPerBitmapPage() pages of the
// file, 0 for a stretch without one. A page's bit is bit (page - first) % 8 of byte
// (page - first) / 8. These two kinds are all Jet writes, for the map of free pages too. A row
// pointer into page 0 names no map (Access writes one for a long column without a map of its
// pages with room).
inline constexpr std::uint8_t kInlineUsageMap = 0x00;
inline constexpr std::uint8_t kReferenceUsageMap = 0x01;
inline constexpr std::size_t kInlineMapStartOffset = 1;
inline constexpr std::size_t kInlineMapBitsOffset = 5;
inline constexpr std::size_t kReferenceMapPagesOffset = 1;
inline constexpr std::size_t kReferenceMapEntrySize = 4;
inline constexpr std::size_t kUsageMapPageBitsOffset = 4;
inline constexpr std::uint32_t pagesPerBitmapPage(std::size_t pageSize) {
    return static_cast<std::uint32_t>((pageSize - kUsageMapPageBitsOffset) * 8);
}
// The window of an inline map starts at a multiple of 8 pages, as Jet libraries write it.
inline constexpr std::uint32_t kInlineMapStartMultiple = 8;

// Texts of Jet 4 that start with FF FE are compressed: single bytes stand for U+0001..U+00FF,
// a zero byte switches between single bytes and two-byte units.
inline constexpr std::uint8_t kCompressedTextMark[2] = {0xFF, 0xFE};

// Column type codes of table definitions.
enum class JetType : std::uint8_t {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    Long = 0x04,
    Money = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
    ReplicationId = 0x0F,
    Numeric = 0x10,
    Complex = 0x12,
};

// Column flag bits.
enum ColumnFlag : std::uint8_t {
    kFixedLength = 0x01,
    kUpdatable = 0x02,
    kAutoNumber = 0x04,
    kHiddenSystemColumn = 0x10,
    kSecurityIdentifier = 0x20,
};

// Index flag bits.
enum IndexFlag : std::uint8_t {
    kUnique = 0x01,
    kIgnoreNulls = 0x02,
    kRequired = 0x08,
    kWrittenByJet4 = 0x80,  // set on every index Access 2000 and later write
};

// Table kinds of a definition.
inline constexpr std::uint8_t kUserTable = 0x4E;
inline constexpr std::uint8_t kSystemTable = 0x53;

// Jet 4 structure tags at the head of a definition, of each column and of each logical index,
// and at the head of each physical index's column list.
inline constexpr std::uint32_t kStructureTag = 0x0659;
inline constexpr std::uint32_t kIndexColumnsTag = 0x0783;
inline constexpr std::size_t kMaxIndexColumns = 10;

// Names of tables, columns and indexes hold 1 to 64 characters.
inline constexpr std::size_t kMaxNameLength = 64;
// A table has at most 255 columns and 32 indexes.
inline constexpr std::size_t kMaxColumns = 255;
inline constexpr std::size_t kMaxIndexes = 32;

// What differs between the versions: the page size and the places of the fields.
struct Layout {
    std::uint32_t version;
    std::size_t pageSize;

    // Data pages.
    std::size_t rowCountOffset;      // the number of entries of the row table
    std::size_t dataPageHeaderSize;  // where the row table starts
    std::size_t rowColumnCountSize;  // a row begins with its number of columns
    std::size_t variableOffsetSize;  // entries of a row's table of variable-length values
    std::size_t usageMapRowSize;     // a usage map row as Access writes it: kind, start page, bits

    // Table definition pages. The definition continues on the page named at offset 4, from
    // byte 8 on.
    std::size_t nextDefinitionPageOffset;
    std::size_t definitionContinuationStart;
    std::size_t tableRowCountOffset;
    std::size_t tableTypeOffset;
    std::size_t maxColumnsOffset;
    std::size_t variableColumnCountOffset;
    std::size_t columnCountOffset;
    std::size_t logicalIndexCountOffset;
    std::size_t realIndexCountOffset;
    std::size_t usedPagesOffset;  // row pointer to the table's usage map
    std::size_t freePagesOffset;  // row pointer to the map of its pages with room
    std::size_t definitionBlockSize;  // where the per-index row counts start
    std::size_t realIndexCountsSize;  // per physical index, before the columns
    std::size_t realIndexDistinctKeysOffset;  // in those: how many different keys the index holds

    // One column entry, and its fields.
    std::size_t columnEntrySize;
    std::size_t columnTypeOffset;
    std::size_t columnNumberOffset;
    std::size_t columnVariableIndexOffset;
    std::size_t columnIdOffset;
    std::size_t columnSortOrderOffset;         // of a text column: the language of its sort order
    std::size_t columnSortOrderVersionOffset;  // and that order's version; 0 where the format has none
    std::size_t columnFlagsOffset;
    std::size_t columnFixedOffsetOffset;
    std::size_t columnLengthOffset;
    std::size_t nameLengthSize;  // the byte count before each name

    // Index entries after the column names: per physical index its key columns (number and
    // order, 10 times), the row pointer of its usage map, its root page and its flags; per
    // logical index its physical index and its kind; then the logical indexes' names; then per
    // long column its number and the row pointers of its two usage maps, up to a number 0xFFFF.
    std::size_t realIndexEntrySize;
    std::size_t realIndexColumnsOffset;
    std::size_t realIndexUsedPagesOffset;
    std::size_t realIndexRootOffset;
    std::size_t realIndexFlagsOffset;
    std::size_t logicalIndexEntrySize;
    std::size_t logicalIndexRealIndexOffset;
    std::size_t logicalIndexKindOffset;
};

// The kind of a logical index.
inline constexpr std::uint8_t kPrimaryKeyIndex = 0x01;
inline constexpr std::uint16_t kNoColumn = 0xFFFF;

inline constexpr Layout kJet3Layout{
    .version = kJet3Version,
    .pageSize = 2048,
    .rowCountOffset = 8,
    .dataPageHeaderSize = 10,
    .rowColumnCountSize = 1,
    .variableOffsetSize = 1,
    .usageMapRowSize = 1 + 4 + 128,
    .nextDefinitionPageOffset = 4,
    .definitionContinuationStart = 8,
    .tableRowCountOffset = 12,
    .tableTypeOffset = 20,
    .maxColumnsOffset = 21,
    .variableColumnCountOffset = 23,
    .columnCountOffset = 25,
    .logicalIndexCountOffset = 27,
    .realIndexCountOffset = 31,
    .usedPagesOffset = 35,
    .freePagesOffset = 39,
    .definitionBlockSize = 43,
    .realIndexCountsSize = 8,
    .realIndexDistinctKeysOffset = 4,
    .columnEntrySize = 18,
    .columnTypeOffset = 0,
    .columnNumberOffset = 1,
    .columnVariableIndexOffset = 3,
    .columnIdOffset = 5,
    .columnSortOrderOffset = 7,
    .columnSortOrderVersionOffset = 0,
    .columnFlagsOffset = 13,
    .columnFixedOffsetOffset = 14,
    .columnLengthOffset = 16,
    .nameLengthSize = 1,
    .realIndexEntrySize = 39,
    .realIndexColumnsOffset = 0,
    .realIndexUsedPagesOffset = 30,
    .realIndexRootOffset = 34,
    .realIndexFlagsOffset = 38,
    .logicalIndexEntrySize = 20,
    .logicalIndexRealIndexOffset = 4,
    .logicalIndexKindOffset = 19,
};

inline constexpr Layout kJet4Layout{
    .version = kJet4Version,
    .pageSize = 4096,
    .rowCountOffset = 12,
    .dataPageHeaderSize = 14,
    .rowColumnCountSize = 2,
    .variableOffsetSize = 2,
    .usageMapRowSize = 1 + 4 + 64,
    .nextDefinitionPageOffset = 4,
    .definitionContinuationStart = 8,
    .tableRowCountOffset = 16,
    .tableTypeOffset = 40,
    .maxColumnsOffset = 41,
    .variableColumnCountOffset = 43,
    .columnCountOffset = 45,
    .logicalIndexCountOffset = 47,
    .realIndexCountOffset = 51,
    .usedPagesOffset = 55,
    .freePagesOffset = 59,
    .definitionBlockSize = 63,
    .realIndexCountsSize = 12,
    .realIndexDistinctKeysOffset = 4,
    .columnEntrySize = 25,
    .columnTypeOffset = 0,
    .columnNumberOffset = 5,
    .columnVariableIndexOffset = 7,
    .columnIdOffset = 9,
    .columnSortOrderOffset = 11,
    .columnSortOrderVersionOffset = 14,
    .columnFlagsOffset = 15,
    .columnFixedOffsetOffset = 21,
    .columnLengthOffset = 23,
    .nameLengthSize = 2,
    .realIndexEntrySize = 52,
    .realIndexColumnsOffset = 4,
    .realIndexUsedPagesOffset = 34,
    .realIndexRootOffset = 38,
    .realIndexFlagsOffset = 46,
    .logicalIndexEntrySize = 28,
    .logicalIndexRealIndexOffset = 8,
    .logicalIndexKindOffset = 23,
};

// Jet 4 index pages: after the owner (the table's definition page) the neighbours on the same
// level, the tail (on a node: its last child, which has no entry), the length of the prefix
// that every entry shares with the first, and the level (0 on a leaf); entries from
// kIndexEntriesStart on, a bit mask of entry ends from kIndexMaskStart. A leaf entry is the
// key followed by the row's page (3 bytes) and row, most significant first; a node entry is
// its child's last entry followed by the child's page (4 bytes, most significant first).
inline constexpr std::size_t kIndexPreviousOffset = 12;
inline constexpr std::size_t kIndexNextOffset = 16;
inline constexpr std::size_t kIndexTailOffset = 20;
inline constexpr std::size_t kIndexPrefixOffset = 24;
inline constexpr std::size_t kIndexLevelOffset = 26;
inline constexpr std::size_t kIndexMaskStart = 0x1B;
inline constexpr std::size_t kIndexEntriesStart = 0x1E0;
inline constexpr std::size_t kIndexRowPageSize = 3;    // a leaf entry's row page, then its row (1 byte)
inline constexpr std::size_t kIndexChildPageSize = 4;  // a node entry's child page

}  // namespace kolmar::jet::format
