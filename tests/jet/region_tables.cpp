#include "jet/region_tables.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/code_page.h"
#include "support/test_support.h"

namespace kolmar::jet::test {

namespace {

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return cells;
        start = tab + 1;
    }
}

}  // namespace

const std::vector<std::string>& regionTableNames() {
    static const std::vector<std::string> names = {"Airports", "AirwayLegs", "Airways", "ILSes",
                                                   "Navaids",  "Runways",    "Waypoints", "config"};
    return names;
}

TableData regionTable(const std::string& name) {
    const auto path = kolmar::test::regionFixture() / "tables" / (name + ".tsv");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    TableData table;
    table.name = name;
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (const std::string& cell : splitTabs(line)) {
        const std::size_t colon = cell.find(':');
        const std::string type = cell.substr(colon + 1);
        Column column;
        column.name = cell.substr(0, colon);
        if (type.rfind("TEXT", 0) == 0) {
            column.type = ColumnType::Text;
            column.width = std::atoi(type.c_str() + 5);
        } else if (type == "BYTE") {
            column.type = ColumnType::Byte;
        } else if (type == "INT") {
            column.type = ColumnType::Integer;
        } else if (type == "LONG") {
            column.type = ColumnType::Long;
        } else if (type == "DOUBLE") {
            column.type = ColumnType::Double;
        } else if (type == "BOOL") {
            column.type = ColumnType::Boolean;
        } else {
            throw std::runtime_error("unknown column type " + type + " in " + path.string());
        }
        table.columns.push_back(column);
    }
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> cells = splitTabs(line);
        if (cells.size() != table.columns.size()) throw std::runtime_error("bad row in " + path.string());
        std::vector<Value> row;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::string& cell = cells[i];
            if (cell.empty()) {
                row.emplace_back();
                continue;
            }
            switch (table.columns[i].type) {
                case ColumnType::Text:
                case ColumnType::Memo:
                    row.emplace_back(platform::utf8ToAnsi(cell));
                    break;
                case ColumnType::Double:
                    row.emplace_back(std::strtod(cell.c_str(), nullptr));
                    break;
                default:
                    row.emplace_back(static_cast<std::int64_t>(std::strtoll(cell.c_str(), nullptr, 10)));
                    break;
            }
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::size_t columnIndex(const TableData& table, const std::string& column) {
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (table.columns[i].name == column) return i;
    throw std::runtime_error("no column " + column + " in " + table.name);
}

const std::vector<Value>& rowWithId(const TableData& table, const std::string& column, std::int64_t id) {
    const std::size_t index = columnIndex(table, column);
    for (const auto& row : table.rows)
        if (const auto* value = std::get_if<std::int64_t>(&row[index]); value && *value == id) return row;
    throw std::runtime_error("no row " + std::to_string(id) + " in " + table.name);
}

}  // namespace kolmar::jet::test
