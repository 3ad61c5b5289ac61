// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/jet_support.h"

#include <cstdio>
#include <cstring>

#include "support/test_support.h"

namespace kolmar::jet::test {

std::string regionDatabase() { return kolmar::test::fixture("region/nd.mdb").string(); }

const navdata::NavigationDatabase& programStatements() {
    static const navdata::NavigationDatabase statements;
    return statements;
}

std::string connectionTextFor(const std::string& file) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Persist Security Info=False";
}

void openFile(Database& database, const std::string& file) {
    database.setConnectionString(connectionTextFor(file));
    database.setLoginPrompt([](const std::string&) { return std::optional<Login>(Login{}); });
    database.open();
}

std::string show(const Value& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
    if (const auto* number = std::get_if<double>(&value)) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", *number);
        return buffer;
    }
    if (const auto* text = std::get_if<std::string>(&value)) return "'" + *text + "'";
    return "NULL";
}

bool sameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (const auto* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        return std::memcmp(x, &y, sizeof y) == 0;
    }
    return a == b;
}

std::string crlfText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace kolmar::jet::test
