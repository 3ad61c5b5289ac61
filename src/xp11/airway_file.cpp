#include "xp11/airway_file.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "data/text_words.h"
#include "data/xplane_file.h"
#include "xp11/file_header.h"

namespace kolmar::xp11 {

namespace {

// Caption of the progress panel, in the ANSI code page (Windows-1250): "Přenos Airways".
constexpr const char* kAirwayCaption = "P\xF8"
                                       "enos Airways";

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

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : "-") + name;
    return text;
}

}  // namespace

void collectAirways(data::ConversionState& state, LayoutRun& run) {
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

    data::PassProgress& progress = *state.progress;
    const std::size_t legs = static_cast<std::size_t>(airway.recordCount());
    progress.showPass(kAirwayCaption, static_cast<int>(legs));
    progress.pumpMessages();

    for (std::size_t row = 0; row < legs; ++row) {
        WaypointPlace first{airway.textAt(row, ident1), airway.doubleAt(row, latitude1), airway.doubleAt(row, longitude1)};
        WaypointPlace second{airway.textAt(row, ident2), airway.doubleAt(row, latitude2),
                             airway.doubleAt(row, longitude2)};
        // The segment runs from the smaller ident to the greater, by character code.
        if (std::memcmp(identKey(first.ident).data(), identKey(second.ident).data(), 5) > 0) std::swap(first, second);
        const std::string firstKey = waypointKey(first);
        const std::string secondKey = waypointKey(second);
        const auto [found, added] = run.segmentIndex.emplace(firstKey + '\n' + secondKey, run.segments.size());
        if (added) {
            run.segments.push_back({first, second, {}, {}});
            run.airwayEnds.emplace(firstKey, true);
            run.airwayEnds.emplace(secondKey, true);
        }
        AirwaySegment& segment = run.segments[found->second];
        const std::string code = airway.textAt(row, level);
        if (code == "L" || code == "B") addName(segment.low, airway.textAt(row, name));
        if (code == "H" || code == "B") addName(segment.high, airway.textAt(row, name));
        progress.advance();
        if (row % kLegsBetweenPumps == 0) progress.pumpMessages();
    }
    airway.close();
}

void writeAirwayFile(data::ConversionState& state, LayoutRun& run) {
    // Rows by their two ends and level, the names of segments that come to the same ends merged.
    using EndKey = std::tuple<std::string, std::string, int>;
    struct Row {
        EndReference first, second;
        const char* level;
        std::vector<std::string> names;
        std::size_t order;
    };
    std::map<std::tuple<EndKey, EndKey, const char*>, Row> rows;
    std::size_t order = 0;
    for (const AirwaySegment& segment : run.segments) {
        const std::size_t levels = (segment.low.empty() ? 0 : 1) + (segment.high.empty() ? 0 : 1);
        if (levels == 0) continue;
        const auto first = run.ends.find(waypointKey(segment.first));
        const auto second = run.ends.find(waypointKey(segment.second));
        if (first == run.ends.end() || second == run.ends.end()) {
            run.unresolved.segments += levels;
            continue;
        }
        const EndKey a{first->second.ident, first->second.region, first->second.type};
        const EndKey b{second->second.ident, second->second.region, second->second.type};
        if (a == b) {
            run.unresolved.segments += levels;
            continue;
        }
        for (const auto& [names, level] : {std::pair{&segment.low, kLowLevel}, std::pair{&segment.high, kHighLevel}}) {
            if (names->empty()) continue;
            auto [row, added] = rows.try_emplace({std::min(a, b), std::max(a, b), level},
                                                 Row{first->second, second->second, level, {}, order++});
            for (const std::string& name : *names) addName(row->second.names, name);
        }
    }

    std::vector<const Row*> sorted;
    sorted.reserve(rows.size());
    for (const auto& [key, row] : rows) sorted.push_back(&row);
    // In the classic file's order: by the first ident, then the second, letter case ignored.
    std::sort(sorted.begin(), sorted.end(), [](const Row* x, const Row* y) {
        const auto keyOf = [](const Row* r) {
            return std::tuple(upper(identKey(r->first.ident)), upper(identKey(r->second.ident)), r->order);
        };
        return keyOf(x) < keyOf(y);
    });

    data::XPlaneFile file(run.layout.folder + "earth_awy.dat");
    writeHeader(file, run.layout.awyVersion, "AwyXP1101", state.db.cycleName());
    std::string line;
    for (const Row* row : sorted) {
        line.clear();
        for (const EndReference* end : {&row->first, &row->second}) {
            data::appendRightFilled(line, end->ident, 5);
            line += ' ';
            line += end->region;
            line += ' ';
            line += end->type == 11 ? "11" : " " + std::to_string(end->type);
            line += ' ';
        }
        line += "N ";
        line += row->level;
        line += ' ';
        line += joined(row->names);
        file.writeLine(line);
    }
    file.finish();
    state.written.push_back(data::WrittenFile{file.path(), file.linesWritten()});
}

}  // namespace kolmar::xp11
