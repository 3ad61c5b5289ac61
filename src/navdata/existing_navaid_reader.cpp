// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/existing_navaid_reader.h"

#include <cmath>
#include <string_view>

#include "navdata/navaid_lines.h"
#include "navdata/navaid_words.h"
#include "navdata/table_fields.h"
#include "navdata/text_words.h"
#include "platform/paths.h"
#include "platform/text_file.h"

namespace kolmar::navdata {

namespace {

// Takes the rows of VORs and of the parts of an ILS into their tables, whichever rules made
// the rows: a VOR (3) for its slaved variation; a localizer (4, 5), a glideslope (6) and an
// ILS DME (12 with an airport) by runway key, with its position, elevation and own ident.
class RowTaker {
public:
    // `findings`, for a reading by the newer layouts' rules, also gets the localizers' idents
    // and (from version 1150 on) their magnetic courses.
    RowTaker(ConversionState& state, int version, OldNavaidFindings* findings)
        : state_(state), version_(version), findings_(findings), iloc_(state.iloc), igs_(state.igs),
          idme_(state.idme), hdg_(state.iloc.fieldIndex("hdg")), bias_(state.idme.fieldIndex("bias")) {}

    void take(const NavaidRow& row) {
        switch (row.code) {
            case 3: state_.oldVors.add(row.ident, row.latitude, row.longitude, row.figure); break;
            case 4:
            case 5: takeLocalizer(row); break;
            case 6: appendPosition(state_.igs, igs_, row); break;
            case 12: takeIlsDme(row); break;
            default: break;
        }
    }

    // The ILS DMEs that named no runway take that of their airport's localizer of the same
    // ident; those without one are passed over.
    void finish() {
        for (NavaidRow& dme : dmesWithoutRunway_) {
            const auto runway = localizerRunways_.find(dme.airport + ' ' + dme.ident);
            if (runway == localizerRunways_.end()) continue;
            dme.runway = runway->second;
            appendDme(dme);
        }
    }

private:
    void takeLocalizer(const NavaidRow& row) {
        double bearing = row.figure;
        if (findings_) {
            const std::string runwayKey = row.airport + ' ' + row.runway;
            findings_->localizerIdents.emplace(runwayKey, row.ident);
            localizerRunways_.emplace(row.airport + ' ' + row.ident, row.runway);
            // From 1150 on the figure is the magnetic course x 360 + the true bearing. The
            // course is kept by runway and ident, as the position is, so that a localizer
            // takes both from the same row.
            if (version_ >= 1150) {
                findings_->magneticCourses.add(runwayKey, row.ident, static_cast<int>(std::floor(row.figure / 360)));
                bearing = std::fmod(row.figure, 360.0);
            }
        }
        appendPosition(state_.iloc, iloc_, row);
        state_.iloc.setDouble(hdg_, bearing);
    }

    void takeIlsDme(const NavaidRow& row) {
        if (row.airport.empty()) return;
        if (row.runway.empty())
            dmesWithoutRunway_.push_back(row);
        else
            appendDme(row);
    }

    void appendDme(const NavaidRow& row) {
        appendPosition(state_.idme, idme_, row);
        state_.idme.setDouble(bias_, row.figure);
    }

    // The key is the airport directly followed by the runway.
    static void appendPosition(WorkTable& table, const PositionFields& f, const NavaidRow& row) {
        table.append();
        table.setText(f.id, row.airport + row.runway);
        table.setDouble(f.lat, row.latitude);
        table.setDouble(f.lon, row.longitude);
        table.setInteger(f.elev, row.elevation);
        table.setText(f.ident, row.ident);
    }

    ConversionState& state_;
    int version_;
    OldNavaidFindings* findings_;
    const PositionFields iloc_, igs_, idme_;
    const int hdg_, bias_;
    std::unordered_map<std::string, std::string> localizerRunways_;  // airport + " " + ident
    std::vector<NavaidRow> dmesWithoutRunway_;
};

// What a reading counts for its warnings.
struct ReadingCounts {
    std::size_t passedOver = 0;
    bool localizerLine = false;
};

// A row by the classic rules, of row code `code` (from the line's first characters): every
// number from its word, 0 where it does not convert; word 8 the ident, words 9 and 10 the
// airport and runway of a part of an ILS; the name of a marker words 9 to 26 joined by single
// blanks, trimmed of blanks and control characters.
NavaidRow classicRow(const LineWords& words, int code) {
    NavaidRow row;
    row.code = code;
    row.latitude = decimalWord(words.word(2));
    row.longitude = decimalWord(words.word(3));
    row.elevation = integerWord(words.word(4));
    row.frequency = integerWord(words.word(5));
    row.range = integerWord(words.word(6));
    row.figure = decimalWord(words.word(7));
    row.ident = std::string(words.word(8));
    row.airport = std::string(words.word(9));
    row.runway = std::string(words.word(10));
    if (code >= 7 && code <= 9) {
        std::string name;
        for (int n = 9; n <= LineWords::kMaxWords; ++n) {
            name += words.word(n);
            name += ' ';
        }
        row.name = std::string(trimControls(name));
    }
    return row;
}

// Whether the row's position and figure lie in their ranges; a row beyond them is counted.
bool inRanges(const NavaidRow& row, ReadingCounts& counts) {
    const double limit = figureLimit(row.code);
    if (row.latitude >= -90 && row.latitude <= 90 && row.longitude >= -180 && row.longitude <= 180 &&
        row.figure >= -limit && row.figure <= limit)
        return true;
    ++counts.passedOver;
    return false;
}

// A marker of the classic run, with every field of its row.
Marker markerOf(NavaidRow&& row) {
    return Marker{row.code, Station{row.latitude, row.longitude, row.elevation, row.frequency, std::move(row.ident)},
                  row.range, row.figure, std::move(row.name)};
}

// The row code the classic rules read a line of the ILS part as, by its first two
// characters ("4 " to "9 ", "12", "13"); 0 for a line they take nothing from.
int classicCode(const NavLine& line) {
    const std::string_view start = std::string_view(line.raw).substr(0, 2);
    if (start.size() < 2) return 0;
    if (start[1] == ' ' && start[0] >= '4' && start[0] <= '9') return start[0] - '0';
    if (start == "12" || start == "13") return start[1] == '2' ? 12 : 13;
    return 0;
}

// The line of the ILS part, by the classic rules.
void takeClassicLine(ConversionState& state, RowTaker& taker, const NavLine& line, ReadingCounts& counts) {
    const int code = classicCode(line);
    if (code >= 7 && code <= 9) {
        NavaidRow row = classicRow(LineWords(line.collapsed), code);
        if (inRanges(row, counts)) state.navxp.add(markerOf(std::move(row)));
        return;
    }
    const LineWords words(line.raw);
    if (code == 0 || (code == 12 && words.word(11) != kIlsDmeWord)) return;
    const NavaidRow row = classicRow(words, code);
    if (inRanges(row, counts)) taker.take(row);
}

// The classic run's reading of its copy of the old file, line by line. The ILS part of the
// file begins with its first localizer line; nothing before it is taken but the VORs, which
// precede it in X-Plane's order of row codes. A line of the ILS part is handled only while the
// file holds data after it (the last line, the "99" line of a complete file, never is), and
// the part ends at the first row code 13. VOR rows are noted wherever they stand.
ReadingCounts readClassic(ConversionState& state, const std::string& path) {
    ReadingCounts counts;
    RowTaker taker(state, 0, nullptr);
    NavLineFile file(platform::nativePath(path));
    NavLine line;
    bool ilsPartEnded = false;
    while (file.readLine(line)) {
        const bool lastLine = !file.moreData();
        if (line.startsWith("3 ")) {
            const NavaidRow vor = classicRow(LineWords(line.raw), 3);
            if (inRanges(vor, counts)) taker.take(vor);
        }
        if (ilsPartEnded) continue;
        if (!counts.localizerLine) counts.localizerLine = line.startsWith("4 ") || line.startsWith("5 ");
        if (!counts.localizerLine || lastLine) continue;
        if (line.startsWith("13"))
            ilsPartEnded = true;
        else
            takeClassicLine(state, taker, line, counts);
    }
    file.close();
    return counts;
}

// A row by the newer rules, into the tables or carried over. The ILS DME of an "ENRT"
// terminal area belongs to no airport.
void takeRowByVersion(RowTaker& taker, NavaidRow& row, std::string_view line, int version,
                      OldNavaidFindings& found, ReadingCounts& counts) {
    switch (row.code) {
        case 4:
        case 5: counts.localizerLine = true; break;
        case 12:
            if (row.airport == "ENRT") row.airport.clear();
            break;
        case 7:
        case 8:
        case 9:
        case 14:
        case 15:
        case 16: {
            CarriedRow& carried = found.carried.emplace_back();
            carried.code = row.code;
            carried.rewrite = version < 1100;
            if (carried.rewrite)
                carried.row = std::move(row);
            else
                carried.text = std::string(line);
            return;
        }
        default: break;
    }
    taker.take(row);
}

// The newer layouts' reading: the whole text, its rows by the file's version after the two
// header lines, up to the "99" line.
ReadingCounts readByVersion(ConversionState& state, const std::string& path, OldNavaidFindings& found) {
    ReadingCounts counts;
    found.text = platform::readTextFile(path);
    const std::string_view text(found.text);
    const int version = fileVersion(text.substr(0, 4096));
    RowTaker taker(state, version, &found);
    std::size_t pos = 0;
    int lineNumber = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (++lineNumber <= 2) continue;  // "I" and the version line
        const auto fields = splitFields(line);
        if (fields.size() == 1 && fields[0] == "99") break;
        RowFault fault;
        auto row = parseNavaidRow(line, version, &fault);
        if (fault != RowFault::None) ++counts.passedOver;
        if (row) takeRowByVersion(taker, *row, line, version, found, counts);
    }
    taker.finish();
    // The default data's navaid file read as the old one was counted as it loaded (from
    // version 1100 on, which the loading reads).
    if (version >= 1100 && path == state.XpPath + "earth_nav.dat") counts.passedOver = 0;
    return counts;
}

}  // namespace

std::string passedOverWarning(const std::string& file, std::size_t rows) {
    if (rows == 0) return {};
    return platform::pathText(file) + ": " + std::to_string(rows) + (rows == 1 ? " row was" : " rows were") +
           " passed over, with a number outside its range or a control character";
}

void clearExistingNavaidTables(ConversionState& state) {
    state.navxp.clear();
    state.iloc.open();
    state.igs.open();
    state.idme.open();
    state.oldVors.clear();
}

OldNavaidFindings readOldNavaidFile(ConversionState& state, OldNavaidRules rules) {
    clearExistingNavaidTables(state);
    const std::string path = state.originalNavaidFile();
    OldNavaidFindings found;
    const ReadingCounts counts = rules == OldNavaidRules::Classic ? readClassic(state, path)
                                                                  : readByVersion(state, path, found);
    if (counts.passedOver > 0) state.warnings.push_back(passedOverWarning(path, counts.passedOver));
    if (!counts.localizerLine)
        state.warnings.push_back(platform::pathText(path) +
                                 ": no localizer line (row code 4 or 5) in this copy of X-Plane's navaid file, so no "
                                 "marker beacons or ILS positions could be taken from it");
    return found;
}

void readExistingNavaids(ConversionState& state) { readOldNavaidFile(state, OldNavaidRules::Classic); }

}  // namespace kolmar::navdata
