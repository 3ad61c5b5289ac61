// SPDX-License-Identifier: GPL-3.0-or-later
#include "kolmar-mkdb/tsv_tables.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <set>
#include <sstream>

#include "jet/format/general_sort_key.h"
#include "platform/ascii_text.h"
#include "platform/error.h"
#include "platform/unicode_text.h"
#include "platform/escaped_text.h"
#include "platform/regular_file.h"

namespace kolmar::mkdb {

namespace {

// The whole content of a table file; only a regular file is read.
std::string readTableFile(const std::filesystem::path& file) {
    platform::RegularFileReader in(file.string());
    const auto fail = [&](const std::string& reason) {
        throw FileError("Cannot read the table file " + file.string() + ": " + reason, file.string(), reason,
                        "Cannot read the table file");
    };
    if (in.fd() < 0) fail(in.reason());
    std::string text;
    text.reserve(static_cast<std::size_t>(in.size()));
    char block[1 << 16];
    for (;;) {
        const ssize_t count = in.read(block, sizeof block);
        if (count < 0) fail(systemReason(errno));
        if (count == 0) break;
        text.append(block, static_cast<std::size_t>(count));
    }
    return text;
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return cells;
}

using platform::upperCase;

struct Source {
    std::string file;
    std::size_t line = 0;

    [[noreturn]] void fail(const std::string& what) const {
        throw Error(file + ":" + std::to_string(line) + ": " + what);
    }
    [[noreturn]] void fail(std::size_t column, const std::string& name, const std::string& what) const {
        throw Error(file + ":" + std::to_string(line) + ": column " + std::to_string(column + 1) + " (\"" +
                    platform::withControlsEscaped(name) + "\"): " + what);
    }
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // U+FEFF in UTF-8

jet::Column parseHeaderCell(const Source& source, std::size_t index, const std::string& cell, bool& key) {
    // U+FEFF is invisible: in a name it gives a column that reads back as another; a second
    // mark before the headings would so take the name ID from the key column.
    if (cell.find(kByteOrderMark) != std::string::npos) {
        std::string shown = cell;
        for (std::size_t at; (at = shown.find(kByteOrderMark)) != std::string::npos;)
            shown.replace(at, kByteOrderMark.size(), "<U+FEFF>");
        source.fail(index, shown,
                    "the heading holds the invisible character U+FEFF (a byte-order mark); a file may begin with "
                    "one mark, and no heading may hold it");
    }
    std::size_t colon = cell.find(':');
    if (colon == std::string::npos || colon == 0) {
        source.fail(index, cell, "a column heading is NAME:TYPE");
    }
    jet::Column column;
    column.name = cell.substr(0, colon);
    std::string type = cell.substr(colon + 1);
    key = false;
    std::size_t marker = type.rfind(':');
    if (marker != std::string::npos) {
        if (upperCase(type.substr(marker + 1)) != "KEY") {
            source.fail(index, column.name, "\"" + type.substr(marker + 1) + "\" is not a column marker (KEY)");
        }
        key = true;
        type = type.substr(0, marker);
    }
    std::string kind = upperCase(type);
    if (kind == "BYTE") {
        column.type = jet::ColumnType::Byte;
    } else if (kind == "INT") {
        column.type = jet::ColumnType::Integer;
    } else if (kind == "LONG") {
        column.type = jet::ColumnType::Long;
    } else if (kind == "DOUBLE") {
        column.type = jet::ColumnType::Double;
    } else if (kind == "BOOL") {
        column.type = jet::ColumnType::Boolean;
    } else if (kind == "MEMO") {
        column.type = jet::ColumnType::Memo;
    } else if (kind.rfind("TEXT(", 0) == 0 && kind.size() > 6 && kind.back() == ')') {
        std::string digits = kind.substr(5, kind.size() - 6);
        int width = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), width);
        if (error != std::errc() || end != digits.data() + digits.size() || width < 1 || width > 255) {
            source.fail(index, column.name, "a text width must be from 1 to 255, not \"" + digits + "\"");
        }
        column.type = jet::ColumnType::Text;
        column.width = width;
    } else {
        source.fail(index, column.name,
                    "unknown type \"" + type + "\" (TEXT(n), MEMO, BYTE, INT, LONG, DOUBLE or BOOL)");
    }
    return column;
}

jet::Value parseCell(const Source& source, std::size_t index, const jet::Column& column, const std::string& cell) {
    if (cell.empty()) {
        if (column.type == jet::ColumnType::Boolean) source.fail(index, column.name, "a BOOL cell cannot be empty");
        return std::monostate{};
    }
    switch (column.type) {
        case jet::ColumnType::Boolean:
            if (cell == "0") return std::int64_t{0};
            if (cell == "1") return std::int64_t{1};
            source.fail(index, column.name, "\"" + cell + "\" is not a BOOL (0 or 1)");
        case jet::ColumnType::Byte:
        case jet::ColumnType::Integer:
        case jet::ColumnType::Long: {
            std::int64_t number = 0;
            const char* begin = cell.data();
            if (*begin == '+') ++begin;
            auto [end, error] = std::from_chars(begin, cell.data() + cell.size(), number);
            const char* kind = column.type == jet::ColumnType::Byte ? "BYTE" : column.type == jet::ColumnType::Integer ? "INT" : "LONG";
            if (error != std::errc() || end != cell.data() + cell.size() || begin == cell.data() + cell.size()) {
                source.fail(index, column.name, "\"" + cell + "\" is not a number (" + std::string(kind) + ")");
            }
            std::int64_t low = column.type == jet::ColumnType::Byte ? 0 : column.type == jet::ColumnType::Integer ? -32768 : -2147483648LL;
            std::int64_t high = column.type == jet::ColumnType::Byte ? 255 : column.type == jet::ColumnType::Integer ? 32767 : 2147483647LL;
            if (number < low || number > high) {
                source.fail(index, column.name, cell + " is out of the range of a " + std::string(kind) + " (" +
                                                    std::to_string(low) + " to " + std::to_string(high) + ")");
            }
            return number;
        }
        case jet::ColumnType::Double: {
            double number = 0;
            const char* begin = cell.data();
            if (*begin == '+') ++begin;
            auto [end, error] = std::from_chars(begin, cell.data() + cell.size(), number);
            if (error != std::errc() || end != cell.data() + cell.size()) {
                source.fail(index, column.name, "\"" + cell + "\" is not a number (DOUBLE)");
            }
            return number;
        }
        case jet::ColumnType::Text:
        case jet::ColumnType::Memo: {
            std::optional<std::u16string> unicode = platform::utf16FromUtf8(cell);
            if (!unicode) source.fail(index, column.name, "the text is not valid UTF-8");
            for (char16_t unit : *unicode) {
                if (unit >= 0xD800 && unit <= 0xDFFF) {
                    source.fail(index, column.name, "\"" + cell + "\" has a character beyond U+FFFF, which Jet 4 texts cannot hold");
                }
            }
            if (column.type == jet::ColumnType::Text && unicode->size() > static_cast<std::size_t>(column.width)) {
                source.fail(index, column.name, "\"" + cell + "\" is longer than the column's " +
                                                    std::to_string(column.width) + " characters");
            }
            return cell;
        }
    }
    return std::monostate{};
}

}  // namespace

jet::create::TableContents readTsvTable(const std::filesystem::path& file) {
    return parseTsvTable(file.stem().string(), readTableFile(file), file.string());
}

jet::create::TableContents parseTsvTable(const std::string& name, std::string_view text, const std::string& fileName) {
    Source source{fileName, 0};
    jet::create::TableContents table;
    table.name = name;
    // A byte-order mark before the first heading is no part of the first column's name.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

    std::string line;
    std::optional<std::size_t> keyColumn;
    std::set<std::string> keys;
    bool header = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        line.assign(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++source.line;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (header) {
            header = false;
            if (line.empty()) source.fail("the first line must name the columns (NAME:TYPE)");
            std::vector<std::string> cells = splitTabs(line);
            std::set<std::string> names;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                bool key = false;
                jet::Column column = parseHeaderCell(source, i, cells[i], key);
                if (!names.insert(upperCase(column.name)).second) source.fail(i, column.name, "a second column of that name");
                if (key) {
                    if (keyColumn) source.fail(i, column.name, "a second KEY column");
                    keyColumn = i;
                }
                table.columns.push_back(column);
            }
            if (!keyColumn) {
                for (std::size_t i = 0; i < table.columns.size(); ++i) {
                    if (upperCase(table.columns[i].name) == "ID") keyColumn = i;
                }
            }
            if (keyColumn) {
                const jet::Column& key = table.columns[*keyColumn];
                if (key.type == jet::ColumnType::Memo || key.type == jet::ColumnType::Boolean) {
                    source.fail(*keyColumn, key.name,
                                std::string("a ") + (key.type == jet::ColumnType::Memo ? "MEMO" : "BOOL") +
                                    " column cannot carry the primary key");
                }
                table.primaryKey = key.name;
            }
            continue;
        }
        std::vector<std::string> cells = splitTabs(line);
        if (cells.size() > table.columns.size()) {
            source.fail("a row with " + std::to_string(cells.size()) + " cells, more than the " +
                        std::to_string(table.columns.size()) + " columns");
        }
        if (cells.size() < table.columns.size()) {
            source.fail("a row with " + std::to_string(cells.size()) + " cells, fewer than the " +
                        std::to_string(table.columns.size()) + " columns");
        }
        std::vector<jet::Value> row;
        row.reserve(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) row.push_back(parseCell(source, i, table.columns[i], cells[i]));
        if (keyColumn) {
            const std::string& name = table.columns[*keyColumn].name;
            if (cells[*keyColumn].empty()) source.fail(*keyColumn, name, "the primary key cannot be empty");
            std::string normal = cells[*keyColumn];
            if (table.columns[*keyColumn].type == jet::ColumnType::Text) {
                // Two texts are the same key when the index gives them the same key (letter case
                // and trailing blanks do not count).
                const std::optional<jet::format::Bytes> key = jet::format::generalSortKey(*platform::utf16FromUtf8(normal));
                if (!key) {
                    source.fail(*keyColumn, name,
                                "a key text may hold only characters of the Windows code pages 1250 to 1258, not \"" +
                                    normal + "\"");
                }
                normal.assign(key->begin(), key->end());
            } else if (table.columns[*keyColumn].type == jet::ColumnType::Double) {
                std::ostringstream canonical;
                canonical.precision(17);
                canonical << std::get<double>(row[*keyColumn]);
                normal = canonical.str();
            } else {
                normal = std::to_string(std::get<std::int64_t>(row[*keyColumn]));
            }
            if (!keys.insert(normal).second) source.fail(*keyColumn, name, "the key " + cells[*keyColumn] + " repeats");
        }
        table.rows.push_back(std::move(row));
    }
    if (header) source.fail("the file is empty; its first line must name the columns");
    return table;
}

std::vector<jet::create::TableContents> readTsvFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        throw Error("The table folder \"" + folder.string() + "\" does not exist");
    }
    // Every entry named *.tsv is a table: one that is not a regular file is refused when it is
    // read rather than left out silently.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".tsv") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) throw Error("The table folder \"" + folder.string() + "\" holds no .tsv files");
    std::vector<jet::create::TableContents> tables;
    for (const auto& file : files) tables.push_back(readTsvTable(file));
    return tables;
}

void addTsvTable(jet::create::DatabaseWriter& writer, jet::create::TableContents table, const std::filesystem::path& file) {
    // The header is line 1; row r (from 0) is line r + 2.
    const std::vector<jet::Column> columns = table.columns;
    try {
        writer.addTable(std::move(table));
    } catch (const jet::create::TableError& error) {
        if (!error.row() && !error.column()) throw Error(file.string() + ": " + error.what());
        Source source{file.string(), error.row() ? *error.row() + 2 : 1};
        if (!error.column()) source.fail(error.detail());
        source.fail(*error.column(), columns.at(*error.column()).name, error.detail());
    }
}

}  // namespace kolmar::mkdb
