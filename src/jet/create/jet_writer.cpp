// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/create/jet_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "jet/create/table_builder.h"
#include "jet/format/catalog.h"
#include "jet/format/header_page.h"
#include "jet/format/index_pages.h"
#include "jet/format/text_codec.h"
#include "platform/error.h"
#include "platform/escaped_text.h"
#include "platform/unicode_text.h"

namespace kolmar::jet::create {

struct DatabaseWriter::PreparedTable {
    format::TableDefinition definition;
    std::vector<std::vector<format::Cell>> rows;
};

TableError::TableError(const std::string& message, std::string detail, std::optional<std::size_t> row,
                       std::optional<std::size_t> column)
    : Error(message), detail_(std::move(detail)), row_(row), column_(column) {}

double oleDate(std::time_t time) { return static_cast<double>(time) / 86400.0 + 25569.0; }

namespace {

constexpr std::size_t kMaxNameLength = 64;

char16_t folded(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string foldedName(const std::u16string& name) {
    std::u16string out = name;
    for (char16_t& c : out) c = folded(c);
    return out;
}

// The error with the message "Table "T", row R, column "C": detail" (the parts that apply)
// and the place.
TableError tableError(const TableContents& table, std::optional<std::size_t> row, std::optional<std::size_t> column,
                      const std::string& detail) {
    std::string place = "Table \"" + table.name + "\"";
    if (row) place += ", row " + std::to_string(*row + 1);
    if (column) place += ", column \"" + platform::withControlsEscaped(table.columns.at(*column).name) + "\"";
    return TableError(place + ": " + detail, detail, row, column);
}

[[noreturn]] void failIn(const TableContents& table, std::optional<std::size_t> row,
                         std::optional<std::size_t> column, const std::string& detail) {
    throw tableError(table, row, column, detail);
}

// What makes a column name one that Jet does not allow; empty for an allowed name.
std::string columnNameFault(const std::optional<std::u16string>& name) {
    if (!name) return "the column name is not valid UTF-8";
    if (name->empty() || name->size() > kMaxNameLength) return "a column name has 1 to 64 characters";
    if (name->front() == u' ') return "a column name cannot begin with a blank";
    for (char16_t c : *name) {
        if (c < 0x20 || c == 0x7F) return "a column name cannot hold control characters";
        if (c == u'.' || c == u'!' || c == u'`' || c == u'[' || c == u']')
            return "a column name cannot hold \".\", \"!\", \"`\", \"[\" or \"]\"";
    }
    return {};
}

const char* typeName(ColumnType type) {
    switch (type) {
        case ColumnType::Boolean: return "Boolean";
        case ColumnType::Byte: return "Byte";
        case ColumnType::Integer: return "Integer";
        case ColumnType::Long: return "Long";
        case ColumnType::Double: return "Double";
        case ColumnType::Text: return "Text";
        case ColumnType::Memo: return "Memo";
    }
    return "?";
}

format::ColumnDefinition columnDefinition(const TableContents& table, std::size_t number) {
    const Column& column = table.columns[number];
    format::ColumnDefinition def;
    std::optional<std::u16string> name = platform::utf16FromUtf8(column.name);
    if (const std::string fault = columnNameFault(name); !fault.empty()) failIn(table, std::nullopt, number, fault);
    def.name = column.name;
    switch (column.type) {
        case ColumnType::Boolean: def.type = format::JetType::Boolean; break;
        case ColumnType::Byte: def.type = format::JetType::Byte; break;
        case ColumnType::Integer: def.type = format::JetType::Integer; break;
        case ColumnType::Long: def.type = format::JetType::Long; break;
        case ColumnType::Double: def.type = format::JetType::Double; break;
        case ColumnType::Text:
            if (column.width < 1 || column.width > 255) {
                failIn(table, std::nullopt, number,
                       "a Text width of " + std::to_string(column.width) + " is not between 1 and 255");
            }
            def.type = format::JetType::Text;
            def.length = static_cast<std::uint16_t>(2 * column.width);
            def.sortOrder = format::kGeneralSortOrder;
            def.unicodeCompression = true;
            break;
        case ColumnType::Memo:
            def.type = format::JetType::Memo;
            def.sortOrder = format::kGeneralSortOrder;
            def.unicodeCompression = true;
            break;
    }
    if (format::isFixedLength(def.type)) def.length = format::fixedSize(def.type);
    return def;
}

format::Cell cellFor(const TableContents& table, std::size_t row, std::size_t number, const Value& value) {
    const Column& column = table.columns[number];
    const auto fail = [&](const std::string& what) { return tableError(table, row, number, what); };
    if (std::holds_alternative<std::monostate>(value)) {
        if (column.type == ColumnType::Boolean) throw fail("a Boolean value cannot be empty");
        return std::monostate{};
    }
    switch (column.type) {
        case ColumnType::Boolean:
        case ColumnType::Byte:
        case ColumnType::Integer:
        case ColumnType::Long: {
            const std::int64_t* number = std::get_if<std::int64_t>(&value);
            if (!number) throw fail(std::string("a ") + typeName(column.type) + " column takes an integer");
            std::int64_t low = 0, high = 0;
            switch (column.type) {
                case ColumnType::Boolean: low = 0; high = 1; break;
                case ColumnType::Byte: low = 0; high = 255; break;
                case ColumnType::Integer: low = -32768; high = 32767; break;
                default: low = std::numeric_limits<std::int32_t>::min(); high = std::numeric_limits<std::int32_t>::max();
            }
            if (*number < low || *number > high) {
                throw fail(std::to_string(*number) + " is outside the range of a " + typeName(column.type) + " (" +
                           std::to_string(low) + " to " + std::to_string(high) + ")");
            }
            return *number;
        }
        case ColumnType::Double:
            if (const double* number = std::get_if<double>(&value)) return *number;
            if (const std::int64_t* number = std::get_if<std::int64_t>(&value)) return static_cast<double>(*number);
            throw fail("a Double column takes a number");
        case ColumnType::Text:
        case ColumnType::Memo: {
            const std::string* text = std::get_if<std::string>(&value);
            if (!text) throw fail(std::string("a ") + typeName(column.type) + " column takes a text");
            std::optional<std::u16string> unicode = platform::utf16FromUtf8(*text);
            if (!unicode) throw fail("the text is not valid UTF-8");
            for (char16_t unit : *unicode) {
                if (unit >= 0xD800 && unit <= 0xDFFF) {
                    throw fail("the text \"" + *text + "\" has a character beyond U+FFFF, which Jet 4 texts cannot hold");
                }
                // A text that begins with U+FEFF is stored behind the compressed-text marker
                // (text_codec.h), where a zero byte switches the form: a character whose
                // code ends in 00 cannot follow it.
                if (unicode->front() == 0xFEFF && (unit & 0xFF) == 0) {
                    char code[8];
                    std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(unit));
                    throw fail(std::string("a text that begins with U+FEFF cannot hold U+") + code +
                               ", which Jet 4 cannot store behind it");
                }
            }
            if (column.type == ColumnType::Text && unicode->size() > static_cast<std::size_t>(column.width)) {
                throw fail("the text \"" + *text + "\" is longer than the column's " + std::to_string(column.width) +
                           " characters");
            }
            return *unicode;
        }
    }
    return std::monostate{};
}

TableError failForTable(const std::string& message) { return TableError(message, message, {}, {}); }

// The table's name, checked: 1 to 64 letters and digits, not one of the system tables'.
std::u16string checkedTableName(const TableContents& table) {
    std::optional<std::u16string> name = platform::utf16FromUtf8(table.name);
    const auto letterOrDigit = [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    };
    if (!name || name->empty() || name->size() > kMaxNameLength || !std::all_of(name->begin(), name->end(), letterOrDigit)) {
        throw failForTable("The table name \"" + table.name +
                           "\" cannot be written: a table name here is 1 to 64 letters and digits");
    }
    if (foldedName(*name).rfind(u"msys", 0) == 0) {
        throw failForTable("The table name \"" + table.name + "\" is reserved for the database's system tables");
    }
    return *name;
}

// The definitions of the table's columns, no two of one name (letter case not counting).
std::vector<format::ColumnDefinition> columnDefinitions(const TableContents& table) {
    std::vector<format::ColumnDefinition> columns;
    std::set<std::u16string> names;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        format::ColumnDefinition column = columnDefinition(table, c);
        if (!names.insert(foldedName(*platform::utf16FromUtf8(column.name))).second) {
            failIn(table, std::nullopt, c, "the table has two columns named \"" + table.columns[c].name + "\"");
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

// The column of the table's primary key; -1 when it has none.
int primaryKeyColumn(const TableContents& table) {
    if (table.primaryKey.empty()) return -1;
    int keyColumn = -1;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        if (table.columns[c].name == table.primaryKey) keyColumn = static_cast<int>(c);
    }
    if (keyColumn < 0) failIn(table, std::nullopt, std::nullopt, "no column \"" + table.primaryKey + "\" for its primary key");
    ColumnType keyType = table.columns[keyColumn].type;
    if (keyType == ColumnType::Boolean || keyType == ColumnType::Memo) {
        failIn(table, std::nullopt, static_cast<std::size_t>(keyColumn),
               "a " + std::string(typeName(keyType)) + " column cannot carry the primary key");
    }
    return keyColumn;
}

// The cells of row `r`; its primary key (in column `keyColumn`, -1 for none) neither empty nor
// one of `keys`, the keys of the rows before, to which it is added.
std::vector<format::Cell> rowCells(const TableContents& table, const format::TableDefinition& definition, std::size_t r,
                                   int keyColumn, std::set<format::Bytes>& keys) {
    const std::vector<Value>& values = table.rows[r];
    if (values.size() != table.columns.size()) {
        failIn(table, r, std::nullopt,
               std::to_string(values.size()) + " values for " + std::to_string(table.columns.size()) + " columns");
    }
    std::vector<format::Cell> cells;
    cells.reserve(values.size());
    for (std::size_t c = 0; c < values.size(); ++c) cells.push_back(cellFor(table, r, c, values[c]));
    if (keyColumn < 0) return cells;
    const auto keyNumber = static_cast<std::size_t>(keyColumn);
    if (std::holds_alternative<std::monostate>(cells[keyNumber])) failIn(table, r, keyNumber, "the primary key cannot be empty");
    std::optional<format::Bytes> key = format::indexKey(definition.columns[keyNumber].type, cells[keyNumber]);
    if (!key) failIn(table, r, keyNumber, "a primary-key text may hold only characters of the Windows code pages 1250 to 1258");
    if (!keys.insert(*key).second) failIn(table, r, keyNumber, "the primary key repeats an earlier row's");
    return cells;
}

}  // namespace

void DatabaseWriter::addTable(TableContents table) {
    auto prepared = std::make_shared<PreparedTable>();
    format::TableDefinition& def = prepared->definition;
    const std::u16string name = checkedTableName(table);
    for (const auto& other : tables_) {
        if (foldedName(*platform::utf16FromUtf8(other->definition.name)) == foldedName(name)) {
            throw failForTable("The database already has a table named \"" + table.name + "\"");
        }
    }
    if (table.columns.empty()) throw failForTable("Table \"" + table.name + "\" has no columns");
    def.name = table.name;
    def.columns = columnDefinitions(table);
    const int keyColumn = primaryKeyColumn(table);
    if (keyColumn >= 0) def.indexes.push_back(format::primaryKeyIndex(keyColumn));

    std::set<format::Bytes> keys;
    prepared->rows.reserve(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) prepared->rows.push_back(rowCells(table, def, r, keyColumn, keys));
    tables_.push_back(std::move(prepared));
}

format::Bytes DatabaseWriter::build() const {
    const double timestamp = oleDate(timestamp_ ? *timestamp_ : std::time(nullptr));
    format::PageFile file;
    while (file.pageCount() < format::kFirstFreePage) file.allocate();
    format::writeHeaderPage(file.page(format::kDatabaseDefinitionPage), timestamp);

    const auto stored = [&](format::TableDefinition definition) {
        for (format::IndexDefinition& index : definition.indexes) index.sharedPrefix = sharedIndexPrefixes_;
        return definition;
    };

    // User tables first: their definition pages give their object ids.
    std::vector<format::ListedTable> listed;
    for (const auto& table : tables_) {
        std::uint32_t definitionPage = file.allocate();
        format::DataPageWriter maps(file, 0, file.allocate());
        buildTable(file, stored(table->definition), table->rows, definitionPage, maps);
        listed.push_back({*platform::utf16FromUtf8(table->definition.name), definitionPage});
    }

    // The system tables, their usage maps sharing one page.
    format::DataPageWriter systemMaps(file, 0, format::kSystemUsageMapsPage);
    buildTable(file, stored(format::catalogTable()), format::catalogRows(listed, timestamp), format::kCatalogPage, systemMaps);
    buildTable(file, stored(format::acesTable()), format::aceRows(listed), format::kAcesPage, systemMaps);
    buildTable(file, stored(format::queriesTable()), {}, format::kQueriesPage, systemMaps);
    buildTable(file, stored(format::relationshipsTable()), {}, format::kRelationshipsPage, systemMaps);
    if (systemMaps.pages().size() != 1) throw std::logic_error("the system usage maps outgrew their page");

    format::writeGlobalUsageMap(file.page(format::kGlobalUsageMapPage), file.pageCount());
    return file.bytes();
}

void DatabaseWriter::write(const std::filesystem::path& target) const {
    format::Bytes bytes = build();
    format::writeFileAtomically(target, bytes);
}

}  // namespace kolmar::jet::create
