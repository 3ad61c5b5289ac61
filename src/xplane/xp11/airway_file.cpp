// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xp11/airway_file.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <cstdint>
#include <memory>
#include <cstdio>
#include <unordered_map>

#include "navdata/text_words.h"
#include "xplane/xplane_file.h"
#include "xplane/xp11/file_header.h"
#include "xplane/xp11/left_out_report.h"
#include "xplane/xp11/words.h"

namespace kolmar::xp11 {

namespace {

// Base and top of each level in hundreds of feet, as in the classic file.
constexpr const char* kLowLevel = "1 055 240";
constexpr const char* kHighLevel = "2 240 460";

constexpr std::size_t kLegsBetweenPumps = 4096;

void addName(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// The ident filled with blanks to 5, the form in which the classic file orders its ends.
std::string identKey(const std::string& ident) {
    std::string key = ident.substr(0, 5);
    key.resize(5, ' ');
    return key;
}

// The ident filled to 5 and in upper case, into `out` (5 characters).
void sortIdents(const std::string& ident, char* out) {
    for (std::size_t i = 0; i < 5; ++i) {
        const char c = i < ident.size() ? ident[i] : ' ';
        out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : "-") + name;
    return text;
}

std::string endText(const WaypointPlace& end) {
    return "the end " + end.ident + " at " + reportPosition(end.latitude, end.longitude);
}

// The line of the report for one level of a segment left out.
std::string leftOutLine(const SegmentEnds& ends, const char* level, const std::string& names,
                        const std::string& reason) {
    return "airway segment " + ends.first.ident + " at " + reportPosition(ends.first.latitude, ends.first.longitude) +
           " - " + ends.second.ident + " at " + reportPosition(ends.second.latitude, ends.second.longitude) +
           ", level " + level + " (" + names + "): " + reason;
}

// One line of the report for each level of a segment left out.
void reportLeftOut(LayoutRun& run, const AirwaySegment& segment, const std::string& reason) {
    for (const auto& [names, level] : {std::pair{&segment.low, "1"}, std::pair{&segment.high, "2"}})
        if (!names->empty()) run.leftOut.push_back(leftOutLine(segment.ends, level, joined(*names), reason));
}

}  // namespace

void collectAirways(navdata::ConversionState& state, LayoutRun& run) {
    jet::Query& airway = state.db.airway;
    airway.open();
    const int name = airway.fieldIndex("Airways.Ident");
    const int level = airway.fieldIndex("Level");
    const int ident1 = airway.fieldIndex("Waypoints.Ident");
    const int latitude1 = airway.fieldIndex("Waypoints.Latitude");
    const int longitude1 = airway.fieldIndex("Waypoints.Longtitude");
    const int ident2 = airway.fieldIndex("Waypoints_1.Ident");
    const int latitude2 = airway.fieldIndex("Waypoints_1.Latitude");
    const int longitude2 = airway.fieldIndex("Waypoints_1.Longtitude");

    navdata::PassProgress& progress = *state.progress;
    const std::size_t legs = static_cast<std::size_t>(airway.recordCount());
    progress.showPass(navdata::kAirwaysCaption, static_cast<int>(legs));
    run.segmentIndex.reserve(legs);
    run.airwayEnds.reserve(legs);
    progress.pumpMessages();

    // Table `keys` holds the segment key of every group of consecutive legs between the same
    // two waypoints (the query's first endpoint first), as the classic airway pass leaves it.
    jet::Table& keys = state.db.keys;
    std::string groupPair;
    for (std::size_t row = 0; row < legs; ++row) {
        WaypointPlace first{airway.textAt(row, ident1), airway.doubleAt(row, latitude1), airway.doubleAt(row, longitude1)};
        WaypointPlace second{airway.textAt(row, ident2), airway.doubleAt(row, latitude2),
                             airway.doubleAt(row, longitude2)};
        if (row == 0 || groupPair != first.ident + second.ident) {
            groupPair = first.ident + second.ident;
            const std::string segmentKey = identKey(first.ident) + identKey(second.ident);
            keys.appendNewValue("klic", segmentKey);
        }
        // The segment runs from the smaller ident to the greater, by character code.
        if (std::memcmp(identKey(first.ident).data(), identKey(second.ident).data(), 5) > 0) std::swap(first, second);
        SegmentEnds ends{std::move(first), std::move(second)};
        const auto [found, added] = run.segmentIndex.try_emplace(ends, run.segments.size());
        if (added) {
            run.airwayEnds.insert(ends.first);
            run.airwayEnds.insert(ends.second);
            run.segments.push_back({std::move(ends), {}, {}});
        }
        AirwaySegment& segment = run.segments[found->second];
        const std::string code = airway.textAt(row, level);
        const std::string airwayName = airway.textAt(row, name);
        if (!isOneField(airwayName)) {
            // A name that would not stand as one field of the row (a blank where the database
            // had a control character, say) is left out, each level it has; the report lists
            // it with the segments.
            for (const auto& [codes, levelNumber] : {std::pair{"LB", "1"}, std::pair{"HB", "2"}}) {
                if (code.size() != 1 || std::string_view(codes).find(code[0]) == std::string_view::npos) continue;
                ++run.unresolved.segments;
                run.namesLeftOut.push_back(
                    leftOutLine(segment.ends, levelNumber, airwayName,
                                "its name holds a blank or a control character, which would split the row"));
            }
        } else {
            if (code == "L" || code == "B") addName(segment.low, airwayName);
            if (code == "H" || code == "B") addName(segment.high, airwayName);
        }
        progress.advance();
        if (row % kLegsBetweenPumps == 0) progress.pumpMessages();
    }
    airway.close();
}

void writeAirwayFile(navdata::ConversionState& state, LayoutRun& run) {
    // Rows by their two ends and level, the names of segments that come to the same ends merged.
    struct Row {
        std::uint32_t first, second;  // objects of the written files
        const char* level;
        const std::vector<std::string>* names;  // the first segment's, or `merged`
        std::unique_ptr<std::vector<std::string>> merged;  // when other segments add names
        std::array<char, 10> idents;  // the two idents filled to 5, upper case: the sort key
    };
    std::vector<Row> rows;
    rows.reserve(2 * run.segments.size());
    std::unordered_map<std::uint64_t, std::size_t> rowIndex;  // by the two objects and the level
    rowIndex.reserve(2 * run.segments.size());
    run.leftOut.insert(run.leftOut.end(), run.namesLeftOut.begin(), run.namesLeftOut.end());
    for (const AirwaySegment& segment : run.segments) {
        const std::size_t levels = (segment.low.empty() ? 0 : 1) + (segment.high.empty() ? 0 : 1);
        if (levels == 0) continue;
        const auto first = run.ends.find(segment.ends.first);
        const auto second = run.ends.find(segment.ends.second);
        if (first == run.ends.end() || second == run.ends.end() || first->second == second->second) {
            run.unresolved.segments += levels;
            reportLeftOut(run, segment, first == run.ends.end()     ? endText(segment.ends.first) + " names nothing written"
                                        : second == run.ends.end() ? endText(segment.ends.second) + " names nothing written"
                                                                   : "both ends stand for " +
                                                                         run.objects[first->second].ident + " " +
                                                                         run.objects[first->second].region);
            continue;
        }
        const std::uint32_t a = first->second;
        const std::uint32_t b = second->second;
        for (const auto& [names, level] : {std::pair{&segment.low, kLowLevel}, std::pair{&segment.high, kHighLevel}}) {
            if (names->empty()) continue;
            const std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, b)) << 33) |
                                      (static_cast<std::uint64_t>(std::max(a, b)) << 1) | (level == kHighLevel ? 1 : 0);
            const auto [found, added] = rowIndex.try_emplace(key, rows.size());
            if (added) {
                Row row{a, b, level, names, nullptr, {}};
                sortIdents(run.objects[a].ident, row.idents.data());
                sortIdents(run.objects[b].ident, row.idents.data() + 5);
                rows.push_back(std::move(row));
                continue;
            }
            Row& row = rows[found->second];
            if (!row.merged) {
                row.merged = std::make_unique<std::vector<std::string>>(*row.names);
                row.names = row.merged.get();
            }
            for (const std::string& name : *names) addName(*row.merged, name);
        }
    }

    // In the classic file's order: by the first ident, then the second, letter case ignored;
    // rows of the same idents in the order met.
    std::vector<const Row*> sorted;
    sorted.reserve(rows.size());
    for (const Row& row : rows) sorted.push_back(&row);
    std::stable_sort(sorted.begin(), sorted.end(), [](const Row* x, const Row* y) { return x->idents < y->idents; });

    xplane::XPlaneFile file(run.layout.folder + "earth_awy.dat");
    writeHeader(file, run.layout.awyVersion, "AwyXP1101", state.db.cycleName());
    std::string line;
    for (const Row* row : sorted) {
        line.clear();
        for (const EndReference* end : {&run.objects[row->first], &run.objects[row->second]}) {
            navdata::appendRightFilled(line, end->ident, 5);
            line += ' ';
            line += end->region;
            line += ' ';
            line += end->type == 11 ? "11" : " " + std::to_string(end->type);
            line += ' ';
        }
        line += "N ";
        line += row->level;
        line += ' ';
        line += joined(*row->names);
        file.writeLine(line);
    }
    file.finish();
    state.written.push_back(navdata::WrittenFile{file.path(), file.linesWritten()});
}

}  // namespace kolmar::xp11
