// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/navaid_row.h"

#include <limits>
#include <vector>

#include "navdata/navaid_words.h"
#include "navdata/text_words.h"

namespace kolmar::navdata {

namespace {

bool within(double value, double limit) { return value >= -limit && value <= limit; }

bool fitsInt(long long value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

}  // namespace

double figureLimit(int code) {
    switch (code) {
        case 4:
        case 5: return 360.0 * 361;
        case 6:
        case 15:
        case 16: return 90.0 * 100000 + 360;
        default: return 360.0;
    }
}

bool hasControlCharacter(std::string_view text) {
    for (char c : text)
        if ((static_cast<unsigned char>(c) < 32 && c != '\t') || c == 127) return true;
    return false;
}

int fileVersion(std::string_view headerText) {
    std::size_t pos = 0;
    while (pos < headerText.size()) {
        std::size_t end = headerText.find('\n', pos);
        if (end == std::string_view::npos) end = headerText.size();
        const auto fields = splitFields(headerText.substr(pos, end - pos));
        pos = end + 1;
        if (fields.empty()) continue;
        if (fields.size() == 1 && (fields[0] == "I" || fields[0] == "A")) continue;
        const auto version = integerField(fields[0]);
        return version && *version > 0 && *version < 100000 ? static_cast<int>(*version) : 0;
    }
    return 0;
}

bool isRunwayRow(int code) { return (code >= 4 && code <= 9) || (code >= 14 && code <= 16); }

bool isIlsDme(int code, std::string_view lastWord) { return (code == 12 || code == 13) && lastWord == kIlsDmeWord; }

bool isRunwayDesignator(std::string_view word) {
    if (word.size() < 2 || word.size() > 3 || word[0] < '0' || word[0] > '3' || word[1] < '0' || word[1] > '9')
        return false;
    const int number = (word[0] - '0') * 10 + (word[1] - '0');
    if (number < 1 || number > 36) return false;
    return word.size() == 2 || word[2] == 'L' || word[2] == 'C' || word[2] == 'R';
}

namespace {

// The seven columns every layout begins with (row code, latitude, longitude, elevation,
// frequency, range, figure) and the ident after them; empty when one does not convert or lies
// outside its range, or the line holds a control character, which `why` tells.
std::optional<NavaidRow> leadingColumns(std::string_view line, const std::vector<std::string_view>& fields,
                                        RowFault& why) {
    const auto code = integerField(fields[0]);
    const auto latitude = decimalField(fields[1]);
    const auto longitude = decimalField(fields[2]);
    const auto elevation = integerField(fields[3]);
    const auto frequency = integerField(fields[4]);
    const auto range = integerField(fields[5]);
    const auto figure = decimalField(fields[6]);
    if (!code || !latitude || !longitude || !elevation || !frequency || !range || !figure) return std::nullopt;
    if (!within(*latitude, 90) || !within(*longitude, 180) || !fitsInt(*code) ||
        !within(*figure, figureLimit(static_cast<int>(*code))) || !fitsInt(*elevation) || !fitsInt(*frequency) ||
        !fitsInt(*range)) {
        why = RowFault::OutOfRange;
        return std::nullopt;
    }
    // A CR at the end of the line is no part of it; any other control character would end
    // or break the row in a file that is written from it.
    if (hasControlCharacter(line.substr(0, line.size() - (line.ends_with('\r') ? 1 : 0)))) {
        why = RowFault::ControlCharacter;
        return std::nullopt;
    }
    NavaidRow row;
    row.code = static_cast<int>(*code);
    row.latitude = *latitude;
    row.longitude = *longitude;
    row.elevation = static_cast<int>(*elevation);
    row.frequency = static_cast<int>(*frequency);
    row.range = static_cast<int>(*range);
    row.figure = *figure;
    row.ident = std::string(fields[7]);
    return row;
}

// The columns after the ident of a row of 1100 or later: terminal area, region, the runway of
// a part of an ILS; the index of the name's first field, or 0 when the row lacks a column.
std::size_t newerColumns(NavaidRow& row, const std::vector<std::string_view>& fields, bool ilsDme) {
    if (fields.size() < 10) return 0;
    row.terminal = std::string(fields[8]);
    row.region = std::string(fields[9]);
    std::size_t next = 10;
    if (isRunwayRow(row.code) || ilsDme) row.airport = row.terminal;
    // The DME row has no runway column: X-Plane's own files name an ILS DME after its
    // airport ("SEATTLE-TACOMA INTL DME-ILS"), others give the runway or nothing before
    // "DME-ILS". A runway designator there is taken as the runway.
    if (isRunwayRow(row.code) || (ilsDme && fields.size() > next + 1 && isRunwayDesignator(fields[next]))) {
        if (fields.size() <= next) return 0;
        row.runway = std::string(fields[next++]);
    }
    return next;
}

}  // namespace

std::optional<NavaidRow> parseNavaidRow(std::string_view line, int version, RowFault* fault) {
    RowFault ignored;
    RowFault& why = fault ? *fault : ignored;
    why = RowFault::None;
    const auto fields = splitFields(line);
    if (fields.size() < 8) return std::nullopt;
    auto row = leadingColumns(line, fields, why);
    if (!row) return std::nullopt;

    const bool ilsDme = isIlsDme(row->code, fields.back());
    std::size_t next = 8;
    if (version >= 1100) {
        next = newerColumns(*row, fields, ilsDme);
        if (next == 0) return std::nullopt;
    } else if (isRunwayRow(row->code) || ilsDme) {
        // An 810 row of a part of an ILS: the airport, then the runway.
        if (fields.size() < 10) return std::nullopt;
        row->airport = std::string(fields[8]);
        row->terminal = row->airport;
        row->runway = std::string(fields[9]);
        next = 10;
    }
    row->name = joinFields(fields, next);
    return row;
}

}  // namespace kolmar::navdata
