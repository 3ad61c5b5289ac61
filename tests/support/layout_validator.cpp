// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/layout_validator.h"

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "navdata/nearest_index.h"
#include "xplane/xp11/words.h"

namespace kolmar::xp11 {

std::string describe(const Finding& finding) {
    std::string text = finding.file;
    if (finding.line > 0) text += ":" + std::to_string(finding.line);
    return text + ": " + finding.message;
}

namespace {

// The findings of one file.
class FileCheck {
public:
    FileCheck(std::string file, std::vector<Finding>& findings) : file_(std::move(file)), findings_(findings) {}
    void add(std::size_t line, std::string message) { findings_.push_back({file_, line, std::move(message)}); }
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::vector<Finding>& findings_;
};

struct Line {
    std::size_t number;
    std::string_view text;
};

// The data lines of a file whose header, line ends and terminator have been checked.
struct CheckedFile {
    int version = 0;
    std::string cycle;
    std::vector<Line> rows;
};

const std::regex kVersionLine(R"(^(\d+) Version - data cycle (\d{4}), build (\d{8}), metadata [A-Za-z]+\d+\b.*$)");
constexpr std::size_t kVersionLineLimit = 1024;

// The lines of a non-empty file without their line ends, numbered from 1: the last line must
// be ended too, and the lines all end with CR LF or all with LF alone.
std::vector<Line> splitLines(FileCheck& check, std::string_view text) {
    std::vector<Line> lines;
    std::size_t crlf = 0;
    std::size_t lf = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            check.add(lines.size() + 1, "the last line has no line end");
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            ++crlf;
        } else if (end < text.size()) {
            ++lf;
        }
        lines.push_back({lines.size() + 1, line});
        pos = end + 1;
    }
    if (crlf > 0 && lf > 0) check.add(0, "lines end partly with CR LF, partly with LF alone");
    return lines;
}

// A control character other than a tab, once for each line that has one.
void checkControlCharacters(FileCheck& check, const std::vector<Line>& lines) {
    for (const Line& line : lines)
        for (char c : line.text)
            if ((static_cast<unsigned char>(c) < 32 && c != '\t') || c == 127) {
                check.add(line.number, "control character in the line");
                break;
            }
}

// The version line, the second of the file: its form, a version of `versions` and its length.
// The version and data cycle it names go into `file`.
void readVersionLine(FileCheck& check, std::string_view line, const std::set<int>& versions, CheckedFile& file) {
    const std::string versionText(line);
    std::smatch match;
    if (!std::regex_match(versionText, match, kVersionLine)) {
        check.add(2, "the version line does not read \"<version> Version - data cycle <4 digits>, build <8 digits>, "
                     "metadata <name>\": " + versionText.substr(0, 80));
    } else {
        file.version = std::stoi(match[1].str());
        file.cycle = match[2].str();
        if (!versions.count(file.version)) check.add(2, "version " + match[1].str() + " is not one of this file's");
    }
    if (versionText.size() > kVersionLineLimit) check.add(2, "the version line is longer than 1024 characters");
}

// The data rows after the version line and the optional empty line after it, up to the
// terminator "99", with nothing but empty lines after that.
std::vector<Line> dataRows(FileCheck& check, const std::vector<Line>& lines) {
    std::vector<Line> rows;
    std::size_t index = 2;
    if (index < lines.size() && lines[index].text.empty()) ++index;  // X-Plane's own files have it
    bool terminated = false;
    for (; index < lines.size(); ++index) {
        const Line& line = lines[index];
        if (line.text == "99") {
            terminated = true;
            ++index;
            break;
        }
        if (splitFields(line.text).empty())
            check.add(line.number, "empty line among the data rows");
        else
            rows.push_back(line);
    }
    if (!terminated) check.add(0, "no terminator line \"99\"");
    for (; index < lines.size(); ++index)
        if (!lines[index].text.empty()) {
            check.add(lines[index].number, "text after the terminator line \"99\"");
            break;
        }
    return rows;
}

// Line ends (all CR LF or all LF, the last line ended too), the "I" line, the version line
// (one of `versions`), an optional empty line after it, data rows, the terminator "99" and
// nothing after it.
CheckedFile checkFrame(FileCheck& check, std::string_view text, const std::set<int>& versions) {
    CheckedFile result;
    if (text.empty()) {
        check.add(0, "the file is empty");
        return result;
    }
    const std::vector<Line> lines = splitLines(check, text);
    checkControlCharacters(check, lines);
    if (lines[0].text != "I" && lines[0].text != "A") check.add(1, "the first line is not \"I\" or \"A\"");
    if (lines.size() < 2) {
        check.add(0, "no version line");
        return result;
    }
    readVersionLine(check, lines[1].text, versions, result);
    result.rows = dataRows(check, lines);
    return result;
}

const std::regex kIdent("^[A-Za-z0-9]{1,5}$");
const std::regex kTerminal("^[A-Z0-9]{3,7}$");
const std::regex kRegion("^[A-Z][A-Z0-9]$");
const std::regex kRunway("^(0[1-9]|[12][0-9]|3[0-6])[LCR]?$");
const std::regex kAirwayNames("^[A-Z0-9]{1,7}(-[A-Z0-9]{1,7})*$");
const std::regex kFlightLevel("^[0-9]{3}$");

bool matches(std::string_view text, const std::regex& pattern) {
    return std::regex_match(text.begin(), text.end(), pattern);
}

// Checks a latitude and longitude field: numbers within -90 to 90 and -180 to 180.
void checkPosition(FileCheck& check, const Line& line, std::string_view latText, std::string_view lonText) {
    const auto lat = decimalField(latText);
    const auto lon = decimalField(lonText);
    if (!lat || *lat < -90 || *lat > 90) check.add(line.number, "latitude " + std::string(latText) + " out of range");
    if (!lon || *lon < -180 || *lon > 180)
        check.add(line.number, "longitude " + std::string(lonText) + " out of range");
}

// Checks the forms of an ident, a terminal area (ENRT or an airport) and an ICAO region.
void checkNames(FileCheck& check, const Line& line, std::string_view ident, std::string_view terminal,
                std::string_view region) {
    if (!matches(ident, kIdent)) check.add(line.number, "ident \"" + std::string(ident) + "\" is not 1 to 5 letters or digits");
    if (!matches(terminal, kTerminal))
        check.add(line.number, "terminal area \"" + std::string(terminal) + "\" is neither ENRT nor an airport");
    if (!matches(region, kRegion))
        check.add(line.number, "ICAO region \"" + std::string(region) + "\" is not two letters or digits");
}

// What an airway end may name: ident, region and type (11 fix, 2 NDB, 3 VOR).
using EndKey = std::tuple<std::string, std::string, int>;

// Rows by a key and position: a row is listed twice when a row of the same key lies within
// 1 km of it. Rows of one key farther apart are different objects, as X-Plane's own data has
// them (fixes of one ident, region and terminal area hundreds of km apart, NDBs of one ident,
// region and frequency).
class Repeats {
public:
    bool listedBefore(std::string key, std::string_view latText, std::string_view lonText) {
        const auto lat = decimalField(latText);
        const auto lon = decimalField(lonText);
        if (!lat || !lon) return false;
        std::vector<std::pair<double, double>>& rows = rows_[std::move(key)];
        for (const auto& [otherLat, otherLon] : rows)
            if (navdata::distanceKm(otherLat, otherLon, *lat, *lon) <= 1.0) return true;
        rows.emplace_back(*lat, *lon);
        return false;
    }

private:
    std::map<std::string, std::vector<std::pair<double, double>>> rows_;
};

void checkFixFile(FileCheck& check, const CheckedFile& file, std::set<EndKey>& ends) {
    Repeats seen;
    for (const Line& line : file.rows) {
        const auto f = splitFields(line.text);
        const bool named = file.version >= 1200;
        if (f.size() < 6 || (!named && f.size() != 6)) {
            check.add(line.number, "a fix row has " + std::to_string(f.size()) + " fields, not " +
                                       (named ? "6 or more" : "6"));
            continue;
        }
        checkPosition(check, line, f[0], f[1]);
        checkNames(check, line, f[2], f[3], f[4]);
        if (f[4] == "ZZ") check.add(line.number, "region ZZ is for user waypoints only");
        const auto type = integerField(f[5]);
        if (!type || *type < 0 || *type >= (1 << 24))
            check.add(line.number, "waypoint type " + std::string(f[5]) + " is not a 24-bit number");
        if (seen.listedBefore(std::string(f[2]) + ' ' + std::string(f[3]) + ' ' + std::string(f[4]), f[0], f[1]))
            check.add(line.number, "fix " + std::string(f[2]) + " " + std::string(f[3]) + " " + std::string(f[4]) +
                                       " listed twice");
        if (f[3] == "ENRT") ends.emplace(std::string(f[2]), std::string(f[4]), 11);
    }
}

bool endsWithWord(std::string_view name, std::initializer_list<std::string_view> words) {
    const std::size_t blank = name.find_last_of(' ');
    const std::string_view last = blank == std::string_view::npos ? name : name.substr(blank + 1);
    for (std::string_view word : words)
        if (last == word) return true;
    return false;
}

// The allowed frequencies of a row code (kHz for NDBs, MHz x 100 otherwise).
bool frequencyInRange(int code, long long frequency) {
    switch (code) {
        case 2: return frequency >= 100 && frequency <= 1799;
        case 3: return frequency >= 10800 && frequency <= 11795;
        case 4:
        case 5:
        case 6: return frequency >= 10810 && frequency <= 11195;
        case 7:
        case 8:
        case 9: return frequency == 0;
        case 12:
        case 13: return frequency >= 10800 && frequency <= 13595;
        default: return frequency >= 0 && frequency <= 99999;
    }
}

void checkFigure(FileCheck& check, const Line& line, int code, int version, double value) {
    const auto fail = [&](const std::string& what) { check.add(line.number, what); };
    switch (code) {
        case 2:
            if (!(value == 0 || (version >= 1200 && value == 1))) fail("NDB figure is neither 0 nor the BFO flag");
            break;
        case 3:
            if (value < -180 || value > 180) fail("VOR variation outside -180 to 180");
            break;
        case 4:
        case 5:
            if (version >= 1150) {
                const double course = std::floor(value / 360);
                if (value < 0 || course > 359 || value - course * 360 >= 360)
                    fail("localizer figure is not magnetic course x 360 + true bearing");
            } else if (value < 0 || value >= 360) {
                fail("localizer bearing outside 0 to 360");
            }
            break;
        case 6: {
            const double angle = std::floor(value / 1000);
            if (angle < 100 || angle > 999 || value - angle * 1000 >= 360)
                fail("glideslope figure is not angle x 100000 + true bearing");
            break;
        }
        case 7:
        case 8:
        case 9:
            if (value < 0 || value >= 360) fail("marker bearing outside 0 to 360");
            break;
        case 12:
        case 13:
            if (std::fabs(value) >= 100) fail("DME bias beyond 100 nm");
            break;
        default: break;
    }
}

// What the row code of a navaid row says of its columns.
struct NavRow {
    int code = 0;
    bool ilsDme = false;     // the DME of an ILS
    bool runwayRow = false;  // a runway column before the name
    std::size_t nameAt = 10;
};

// The row code and the columns it calls for; none, after a finding, when the code is not a
// navaid's or the row has too few fields for it.
std::optional<NavRow> navRowOf(FileCheck& check, const Line& line, const std::vector<std::string_view>& f) {
    static const std::set<int> kCodes = {2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16};
    const auto code = integerField(f[0]);
    if (!code || !kCodes.count(static_cast<int>(*code))) {
        check.add(line.number, "row code " + std::string(f[0]) + " is not a navaid's");
        return std::nullopt;
    }
    NavRow row;
    const int c = row.code = static_cast<int>(*code);
    row.ilsDme = (c == 12 || c == 13) && f.back() == "DME-ILS";
    // The DME row has no runway column; X-Plane's own files name an ILS DME after its
    // airport ("SEATTLE-TACOMA INTL DME-ILS"), others put the runway before "DME-ILS".
    const bool dmeRunway = row.ilsDme && f.size() > 11 && matches(f[10], kRunway);
    row.runwayRow = (c >= 4 && c <= 9) || c >= 14 || dmeRunway;
    row.nameAt = row.runwayRow ? 11 : 10;
    if (f.size() < row.nameAt + 1) {
        check.add(line.number, "row " + std::to_string(c) + " has " + std::to_string(f.size()) +
                                   " fields, fewer than " + std::to_string(row.nameAt + 1));
        return std::nullopt;
    }
    return row;
}

// The position, elevation, frequency, range (the class of an NDB or VOR) and figure of a row.
void checkNavNumbers(FileCheck& check, const Line& line, const std::vector<std::string_view>& f, int c,
                     int version) {
    checkPosition(check, line, f[1], f[2]);
    const auto elevation = integerField(f[3]);
    const auto frequency = integerField(f[4]);
    const auto range = integerField(f[5]);
    const auto figure = decimalField(f[6]);
    if (!elevation || *elevation < -1500 || *elevation > 30000)
        check.add(line.number, "elevation " + std::string(f[3]) + " is no whole number of feet in range");
    // A TACAN's channel may pair with a frequency beyond the VOR band.
    const bool tacan = c == 3 && f.back() == "TACAN";
    if (!frequency || !frequencyInRange(tacan ? 12 : c, *frequency))
        check.add(line.number, "frequency " + std::string(f[4]) + " out of range for row " + std::to_string(c));
    if (!range || *range < 0 || *range > 999) {
        check.add(line.number, "range " + std::string(f[5]) + " out of range");
    } else if (version >= 1150 && c == 2 && !std::set<long long>{15, 25, 50, 75}.count(*range)) {
        check.add(line.number, "NDB class " + std::string(f[5]) + " is not 15, 25, 50 or 75");
    } else if (version >= 1150 && c == 3 && !std::set<long long>{25, 40, 125, 130}.count(*range)) {
        check.add(line.number, "VOR class " + std::string(f[5]) + " is not 25, 40, 125 or 130");
    }
    if (!figure)
        check.add(line.number, "figure " + std::string(f[6]) + " is no number");
    else
        checkFigure(check, line, c, version, *figure);
}

// Whether a navaid's name fits its row code: the kind of an NDB or VOR as its last word, the
// very name of an ILS part.
bool nameFitsRow(int code, const std::string& name) {
    switch (code) {
        case 2: return endsWithWord(name, {"NDB"});
        case 3: return endsWithWord(name, {"VOR", "VORTAC", "TACAN", "VOR-DME", "VOR/DME"});
        case 4: return name == "ILS-cat-I" || name == "ILS-cat-II" || name == "ILS-cat-III";
        case 5: return name == "LOC" || name == "LDA" || name == "SDF";
        case 6: return name == "GS";
        case 7: return name == "OM";
        case 8: return name == "MM";
        case 9: return name == "IM";
        default: return true;
    }
}

// The ident, terminal area, region, runway and name of a row, each as its row code calls for.
void checkNavNames(FileCheck& check, const Line& line, const std::vector<std::string_view>& f, const NavRow& row) {
    const int c = row.code;
    checkNames(check, line, f[7], f[8], f[9]);
    if (c == 3 && f[8] != "ENRT") check.add(line.number, "a VOR's terminal area is not ENRT");
    if ((row.runwayRow || row.ilsDme) && f[8] == "ENRT")
        check.add(line.number, "an ILS part's terminal area is not an airport");
    if (row.runwayRow && !matches(f[10], kRunway))
        check.add(line.number, "runway \"" + std::string(f[10]) + "\" is not 01 to 36 with L, C or R");

    const std::string name = joinFields(f, row.nameAt);
    if (!nameFitsRow(c, name)) check.add(line.number, "name \"" + name + "\" does not fit row " + std::to_string(c));
}

// Rows of one code, ident, terminal area, region, runway and frequency within 1 km of each other.
void checkNavRepeat(FileCheck& check, Repeats& seen, const Line& line, const std::vector<std::string_view>& f,
                    const NavRow& row) {
    const int c = row.code;
    const auto frequency = integerField(f[4]);
    const std::string runway = row.runwayRow ? std::string(f[10]) : std::string();
    if (seen.listedBefore(std::to_string(c) + ' ' + std::string(f[7]) + ' ' + std::string(f[8]) + ' ' +
                              std::string(f[9]) + ' ' + runway + ' ' + std::to_string(frequency.value_or(0)),
                          f[1], f[2]))
        check.add(line.number, "row " + std::to_string(c) + " " + std::string(f[7]) + " " + std::string(f[8]) + " " +
                                   std::string(f[9]) + " listed twice");
}

void checkNavFile(FileCheck& check, const CheckedFile& file, std::set<EndKey>& ends) {
    Repeats seen;
    int previousCode = 0;
    for (const Line& line : file.rows) {
        const auto f = splitFields(line.text);
        const std::optional<NavRow> row = navRowOf(check, line, f);
        if (!row) continue;
        const int c = row->code;
        if (c < previousCode) check.add(line.number, "row code " + std::to_string(c) + " after row code " +
                                                        std::to_string(previousCode));
        previousCode = c;

        checkNavNumbers(check, line, f, c, file.version);
        checkNavNames(check, line, f, *row);
        checkNavRepeat(check, seen, line, f, *row);
        if ((c == 2 || c == 3) && f[8] == "ENRT") ends.emplace(std::string(f[7]), std::string(f[9]), c);
    }
}

void checkAwyFile(FileCheck& check, const CheckedFile& file, const std::set<EndKey>& ends) {
    std::set<std::tuple<EndKey, EndKey, std::string>> seen;
    for (const Line& line : file.rows) {
        const auto f = splitFields(line.text);
        if (f.size() != 11) {
            check.add(line.number, "an airway row has " + std::to_string(f.size()) + " fields, not 11");
            continue;
        }
        EndKey end[2];
        for (int i = 0; i < 2; ++i) {
            const std::string_view ident = f[i * 3];
            const std::string_view region = f[i * 3 + 1];
            const auto type = integerField(f[i * 3 + 2]);
            if (!matches(ident, kIdent)) check.add(line.number, "ident \"" + std::string(ident) + "\" is not 1 to 5 letters or digits");
            if (!matches(region, kRegion)) check.add(line.number, "ICAO region \"" + std::string(region) + "\" is not two letters or digits");
            if (!type || (*type != 11 && *type != 2 && *type != 3)) {
                check.add(line.number, "end type " + std::string(f[i * 3 + 2]) + " is not 11, 2 or 3");
                continue;
            }
            end[i] = {std::string(ident), std::string(region), static_cast<int>(*type)};
            if (!ends.count(end[i])) {
                static const char* const kKinds[] = {"", "", "NDB of earth_nav.dat", "VOR of earth_nav.dat"};
                check.add(line.number, "end " + std::string(ident) + " " + std::string(region) + " " +
                                           std::string(f[i * 3 + 2]) + " names no en-route " +
                                           (*type == 11 ? std::string("fix of earth_fix.dat") : kKinds[*type]));
            }
        }
        if (end[0] == end[1]) check.add(line.number, "both ends are the same point");
        if (f[6] != "N" && f[6] != "F" && f[6] != "B")
            check.add(line.number, "direction \"" + std::string(f[6]) + "\" is not N, F or B");
        if (f[7] != "1" && f[7] != "2") check.add(line.number, "level \"" + std::string(f[7]) + "\" is not 1 or 2");
        if (!matches(f[8], kFlightLevel) || !matches(f[9], kFlightLevel) || f[8] > f[9])
            check.add(line.number, "base and top \"" + std::string(f[8]) + " " + std::string(f[9]) +
                                       "\" are not two flight levels of three digits, base first");
        if (!matches(f[10], kAirwayNames))
            check.add(line.number, "airway names \"" + std::string(f[10]) + "\" are not names joined by \"-\"");
        const auto& first = std::min(end[0], end[1]);
        const auto& second = std::max(end[0], end[1]);
        if (!seen.emplace(first, second, std::string(f[7])).second)
            check.add(line.number, "segment " + std::string(f[0]) + " " + std::string(f[3]) + " level " +
                                       std::string(f[7]) + " listed twice");
    }
}

std::string readWhole(const std::filesystem::path& path, std::vector<Finding>& findings) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        findings.push_back({path.filename().string(), 0, "missing or unreadable"});
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::vector<Finding> validateNavdata(const NavdataTexts& texts) {
    std::vector<Finding> findings;
    FileCheck nav("earth_nav.dat", findings);
    FileCheck fix("earth_fix.dat", findings);
    FileCheck awy("earth_awy.dat", findings);
    const CheckedFile navFile = checkFrame(nav, texts.nav, {1100, 1150, 1200});
    const CheckedFile fixFile = checkFrame(fix, texts.fix, {1101, 1200});
    const CheckedFile awyFile = checkFrame(awy, texts.awy, {1100});

    std::set<EndKey> ends;
    checkNavFile(nav, navFile, ends);
    checkFixFile(fix, fixFile, ends);
    checkAwyFile(awy, awyFile, ends);
    if (fixFile.cycle != navFile.cycle || awyFile.cycle != navFile.cycle)
        findings.push_back({"earth_awy.dat", 2, "the data cycles differ: navaids " + navFile.cycle + ", fixes " +
                                                    fixFile.cycle + ", airways " + awyFile.cycle});
    return findings;
}

std::vector<Finding> validateNavdataFolder(const std::filesystem::path& folder) {
    std::vector<Finding> findings;
    NavdataTexts texts;
    texts.nav = readWhole(folder / "earth_nav.dat", findings);
    texts.fix = readWhole(folder / "earth_fix.dat", findings);
    texts.awy = readWhole(folder / "earth_awy.dat", findings);
    if (!findings.empty()) return findings;
    return validateNavdata(texts);
}

}  // namespace kolmar::xp11
