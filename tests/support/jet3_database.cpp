// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/jet3_database.h"

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "jet/format/byte_order.h"
#include "jet/format/jet_format.h"
#include "jet/format/header_page.h"
#include "platform/code_page.h"

namespace kolmar::jet::test {

namespace {

using format::JetType;
using format::kJet3Layout;
using format::Bytes;

constexpr std::size_t kPage = format::kJet3Layout.pageSize;
constexpr int kCodePage = 1252;
constexpr std::uint16_t kGeneralSortOrder = 1033;
// The catalog's container "Tables", the parent of every table's catalog row.
constexpr std::uint32_t kTablesContainer = 0x0F000001;
constexpr std::uint16_t kTableObject = 1;
// Rows up to this long need no jump table (a jump entry per 256 bytes of row).
constexpr std::size_t kMaxRowWithoutJumps = 256;

struct Jet3Column {
    std::string name;
    format::JetType type;
    std::uint16_t size;  // bytes of a value (the text's width: one byte a character)
};

bool isVariable(format::JetType type) { return type == format::JetType::Text || type == format::JetType::Ole; }

format::Bytes littleEndian(std::uint64_t value, std::size_t size) {
    format::Bytes out(size);
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return out;
}

Jet3Column jet3Column(const std::string& table, const Column& column) {
    switch (column.type) {
        case ColumnType::Boolean: return {column.name, format::JetType::Boolean, 1};
        case ColumnType::Byte: return {column.name, format::JetType::Byte, 1};
        case ColumnType::Integer: return {column.name, format::JetType::Integer, 2};
        case ColumnType::Long: return {column.name, format::JetType::Long, 4};
        case ColumnType::Double: return {column.name, format::JetType::Double, 8};
        case ColumnType::Text: return {column.name, format::JetType::Text, static_cast<std::uint16_t>(column.width)};
        case ColumnType::Memo: break;
    }
    throw std::invalid_argument("table " + table + ": the Jet 3 builder writes no Memo column (" + column.name + ")");
}

// The stored bytes of a value of a fixed-length column (zeros for NULL).
format::Bytes fixedValue(const Jet3Column& column, const Value& value) {
    if (std::holds_alternative<std::monostate>(value)) return format::Bytes(column.size, 0);
    if (column.type == format::JetType::Double) {
        const auto* integer = std::get_if<std::int64_t>(&value);
        const double number = integer ? static_cast<double>(*integer) : std::get<double>(value);
        std::uint64_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        return littleEndian(bits, 8);
    }
    return littleEndian(static_cast<std::uint64_t>(std::get<std::int64_t>(value)), column.size);
}

// A row: column count, fixed area, variable-length values; when the table has such columns,
// the end of their values, their offsets last first and their count; the presence bits (a
// Boolean's value is its bit).
format::Bytes jet3Row(const std::string& table, const std::vector<Jet3Column>& columns, const std::vector<Value>& values) {
    const auto fail = [&](const std::string& what) {
        throw std::invalid_argument("table " + table + ": " + what + " in a Jet 3 row");
    };
    format::Bytes row{static_cast<std::uint8_t>(columns.size())};
    format::Bytes mask((columns.size() + 7) / 8, 0);
    bool variableColumns = false;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const bool present = columns[i].type == format::JetType::Boolean ? std::get<std::int64_t>(values[i]) != 0
                                                                 : !std::holds_alternative<std::monostate>(values[i]);
        if (present) mask[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
        if (isVariable(columns[i].type)) {
            variableColumns = true;
        } else if (columns[i].type != format::JetType::Boolean) {
            const format::Bytes bytes = fixedValue(columns[i], values[i]);
            row.insert(row.end(), bytes.begin(), bytes.end());
        }
    }
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!isVariable(columns[i].type)) continue;
        offsets.push_back(row.size());
        const auto* utf8 = std::get_if<std::string>(&values[i]);
        if (!utf8) continue;
        if (columns[i].type == format::JetType::Ole) fail("a value of OLE column " + columns[i].name);
        const std::string text = platform::utf8ToCodePage(*utf8, kCodePage);
        if (platform::codePageToUtf8(text, kCodePage) != *utf8)
            fail("'" + *utf8 + "' of column " + columns[i].name + ", which code page 1252 cannot hold,");
        if (text.size() > columns[i].size) fail("'" + *utf8 + "', longer than column " + columns[i].name + ",");
        row.insert(row.end(), text.begin(), text.end());
    }
    if (variableColumns) {
        offsets.push_back(row.size());  // the end of the values
        for (std::size_t i = offsets.size(); i-- > 0;) row.push_back(static_cast<std::uint8_t>(offsets[i]));
        row.push_back(static_cast<std::uint8_t>(offsets.size() - 1));
    }
    row.insert(row.end(), mask.begin(), mask.end());
    if (row.size() > kMaxRowWithoutJumps) fail("a row of " + std::to_string(row.size()) + " bytes");
    return row;
}

// Rows packed onto data pages in their order, as many as a page holds.
std::vector<std::vector<format::Bytes>> packRows(const std::vector<format::Bytes>& rows) {
    std::vector<std::vector<format::Bytes>> pages;
    std::size_t free = 0;
    for (const format::Bytes& row : rows) {
        if (pages.empty() || row.size() + 2 > free || pages.back().size() == format::kMaxRowsPerDataPage) {
            pages.emplace_back();
            free = kPage - format::kJet3Layout.dataPageHeaderSize;
        }
        pages.back().push_back(row);
        free -= row.size() + 2;
    }
    return pages;
}

void writeDataPage(std::uint8_t* page, std::uint32_t owner, const std::vector<format::Bytes>& rows) {
    const format::Layout& l = format::kJet3Layout;
    page[0] = format::kDataPage;
    page[1] = format::kPageMark;
    format::put32(page + format::kOwnerOffset, owner);
    format::put16(page + l.rowCountOffset, static_cast<std::uint32_t>(rows.size()));
    std::size_t end = kPage;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        end -= rows[i].size();
        std::memcpy(page + end, rows[i].data(), rows[i].size());
        format::put16(page + l.dataPageHeaderSize + 2 * i, static_cast<std::uint32_t>(end));
    }
    format::put16(page + format::kFreeSpaceOffset,
                  static_cast<std::uint32_t>(end - l.dataPageHeaderSize - 2 * rows.size()));
}

// A table definition page: counts, the two usage map pointers, the columns and their names.
void writeDefinition(std::uint8_t* page, const std::string& table, bool system, const std::vector<Jet3Column>& columns,
                     std::size_t rows, std::uint32_t usedPages, std::uint32_t freePages) {
    const format::Layout& l = format::kJet3Layout;
    format::Bytes definition(kPage * 2, 0);
    std::uint8_t* out = definition.data();
    out[0] = format::kTableDefinitionPage;
    out[1] = format::kPageMark;
    out[2] = 'V';
    out[3] = 'C';
    format::put32(out + l.tableRowCountOffset, static_cast<std::uint32_t>(rows));
    out[l.tableTypeOffset] = system ? format::kSystemTable : format::kUserTable;
    std::uint16_t variable = 0;
    for (const Jet3Column& column : columns)
        if (isVariable(column.type)) ++variable;
    format::put16(out + l.maxColumnsOffset, static_cast<std::uint32_t>(columns.size()));
    format::put16(out + l.variableColumnCountOffset, variable);
    format::put16(out + l.columnCountOffset, static_cast<std::uint32_t>(columns.size()));
    format::put32(out + l.usedPagesOffset, usedPages);
    format::put32(out + l.freePagesOffset, freePages);
    std::size_t at = l.definitionBlockSize;
    std::uint16_t nextVariable = 0, fixedOffset = 0;
    for (std::size_t i = 0; i < columns.size(); ++i, at += l.columnEntrySize) {
        const bool fixed = !isVariable(columns[i].type);
        out[at + l.columnTypeOffset] = static_cast<std::uint8_t>(columns[i].type);
        format::put16(out + at + l.columnNumberOffset, static_cast<std::uint32_t>(i));
        format::put16(out + at + l.columnVariableIndexOffset, fixed ? 0 : nextVariable++);
        format::put16(out + at + l.columnIdOffset, static_cast<std::uint32_t>(i));
        out[at + l.columnFlagsOffset] =
            static_cast<std::uint8_t>((fixed ? format::kFixedLength : 0) | format::kUpdatable);
        format::put16(out + at + l.columnFixedOffsetOffset, fixed ? fixedOffset : 0);
        format::put16(out + at + l.columnLengthOffset, columns[i].size);
        if (fixed && columns[i].type != format::JetType::Boolean)
            fixedOffset = static_cast<std::uint16_t>(fixedOffset + columns[i].size);
    }
    for (const Jet3Column& column : columns) {
        const std::string name = platform::utf8ToCodePage(column.name, kCodePage);
        out[at++] = static_cast<std::uint8_t>(name.size());
        std::memcpy(out + at, name.data(), name.size());
        at += name.size();
    }
    format::put16(out + at, format::kNoColumn);  // no long columns
    at += 2;
    if (at > kPage) throw std::invalid_argument("table " + table + ": its definition is longer than a Jet 3 page");
    format::put32(out + 8, static_cast<std::uint32_t>(at));
    std::memcpy(page, out, kPage);
}

// An inline usage map of `count` pages from `first` on.
format::Bytes usageMap(std::uint32_t first, std::size_t count) {
    format::Bytes map{format::kInlineUsageMap};
    const format::Bytes start = littleEndian(first, 4);
    map.insert(map.end(), start.begin(), start.end());
    map.resize(format::kInlineMapBitsOffset + std::max<std::size_t>((count + 7) / 8, 1), 0);
    for (std::size_t i = 0; i < count; ++i)
        map[format::kInlineMapBitsOffset + i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    return map;
}

struct PlacedTable {
    std::string name;
    bool system = false;
    std::vector<Jet3Column> columns;
    std::vector<std::vector<format::Bytes>> pages;  // the rows of each data page
    std::size_t rows = 0;
    std::uint32_t definitionPage = 0;
    std::uint32_t firstDataPage = 0;
};

PlacedTable placed(const std::string& name, bool system, std::vector<Jet3Column> columns,
                   const std::vector<std::vector<Value>>& rows) {
    PlacedTable table{name, system, std::move(columns), {}, rows.size()};
    std::vector<format::Bytes> encoded;
    for (const auto& row : rows) encoded.push_back(jet3Row(name, table.columns, row));
    table.pages = packRows(encoded);
    return table;
}

const std::vector<Jet3Column>& catalogColumns() {
    static const std::vector<Jet3Column> columns = {{"Id", format::JetType::Long, 4},     {"ParentId", format::JetType::Long, 4},
                                                    {"Type", format::JetType::Integer, 2}, {"Flags", format::JetType::Long, 4},
                                                    {"Name", format::JetType::Text, 255},  {"LvProp", format::JetType::Ole, 0}};
    return columns;
}

// The catalog's rows: one per table, naming its definition page.
std::vector<std::vector<Value>> catalogRows(const std::vector<PlacedTable>& tables) {
    std::vector<std::vector<Value>> rows;
    for (const PlacedTable& table : tables)
        rows.push_back({std::int64_t{table.definitionPage}, std::int64_t{kTablesContainer}, std::int64_t{kTableObject},
                        std::int64_t{0}, table.name, std::monostate{}});
    return rows;
}

// The usage maps of the catalog and of each table: the map of its data pages, then the map of
// its pages with room (none).
std::vector<format::Bytes> usageMaps(const PlacedTable& catalog, const std::vector<PlacedTable>& tables) {
    std::vector<format::Bytes> maps;
    const auto add = [&](const PlacedTable& table) {
        maps.push_back(usageMap(table.firstDataPage, table.pages.size()));
        maps.push_back(usageMap(0, 0));
    };
    add(catalog);
    for (const PlacedTable& table : tables) add(table);
    return maps;
}

}  // namespace

format::Bytes jet3Database(const std::vector<create::TableContents>& contents) {
    std::vector<PlacedTable> tables;
    for (const create::TableContents& table : contents) {
        std::vector<Jet3Column> columns;
        for (const Column& column : table.columns) columns.push_back(jet3Column(table.name, column));
        tables.push_back(placed(table.name, false, std::move(columns), table.rows));
    }
    // The catalog's rows have the same size whatever pages they name: placed once to count
    // its pages, again once the pages are known.
    PlacedTable catalog = placed("MSysObjects", true, catalogColumns(), catalogRows(tables));

    // Pages 0 to 2, the usage maps (their sizes do not depend on the pages they name), the
    // catalog's rows, then each table's definition and rows.
    const std::size_t mapPages = packRows(usageMaps(catalog, tables)).size();
    std::uint32_t next = format::kCatalogDefinitionPage + 1 + static_cast<std::uint32_t>(mapPages);
    catalog.definitionPage = format::kCatalogDefinitionPage;
    catalog.firstDataPage = next;
    next += static_cast<std::uint32_t>(catalog.pages.size());
    for (PlacedTable& table : tables) {
        table.definitionPage = next++;
        table.firstDataPage = next;
        next += static_cast<std::uint32_t>(table.pages.size());
    }
    catalog.pages = placed("MSysObjects", true, catalogColumns(), catalogRows(tables)).pages;

    format::Bytes file(std::size_t{next} * kPage, 0);
    const auto page = [&](std::uint32_t number) { return file.data() + std::size_t{number} * kPage; };
    std::uint8_t* header = page(format::kDatabaseDefinitionPage);
    std::memcpy(header, "\x00\x01\x00\x00Standard Jet DB", 19);
    format::put32(header + format::kVersionOffset, format::kJet3Version);
    format::put16(header + 0x3A, kGeneralSortOrder);
    format::put16(header + 0x3C, kCodePage);
    format::maskHeaderArea(header, 126);
    writeDataPage(page(format::kGlobalUsageMapPage), format::kGlobalUsageMapPage, {usageMap(0, 0)});  // no page free
    std::uint32_t mapPage = format::kCatalogDefinitionPage + 1;
    std::vector<std::uint32_t> mapPointers;
    for (const std::vector<format::Bytes>& rows : packRows(usageMaps(catalog, tables))) {
        writeDataPage(page(mapPage), 0, rows);
        for (std::size_t row = 0; row < rows.size(); ++row)
            mapPointers.push_back(format::makePointer(mapPage, static_cast<unsigned>(row)));
        ++mapPage;
    }
    const auto writeTable = [&](const PlacedTable& table, std::size_t index) {
        writeDefinition(page(table.definitionPage), table.name, table.system, table.columns, table.rows,
                        mapPointers[2 * index], mapPointers[2 * index + 1]);
        for (std::size_t i = 0; i < table.pages.size(); ++i)
            writeDataPage(page(table.firstDataPage + static_cast<std::uint32_t>(i)), table.definitionPage,
                          table.pages[i]);
    };
    writeTable(catalog, 0);
    for (std::size_t i = 0; i < tables.size(); ++i) writeTable(tables[i], i + 1);
    return file;
}

void writeJet3Database(const std::filesystem::path& file, const std::vector<create::TableContents>& tables) {
    const format::Bytes bytes = jet3Database(tables);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace kolmar::jet::test
