// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xp11/airway_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "navdata/text_words.h"
#include "platform/parallel_work.h"
#include "xplane/airway_text.h"
#include "xplane/xplane_file.h"
#include "xplane/xp11/file_header.h"
#include "xplane/xp11/left_out_report.h"
#include "xplane/xp11/words.h"

namespace kolmar::xp11 {

namespace {

void addName(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// The ident filled to 5 and in upper case, into `out` (5 characters).
void sortIdents(const std::string& ident, char* out) {
    for (std::size_t i = 0; i < 5; ++i) {
        const char c = i < ident.size() ? ident[i] : ' ';
        out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
}

// The airways joined by "-"; an empty name adds no "-" in front of the next.
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : "-") + name;
    return text;
}

std::string endText(const WaypointPlace& end) {
    return "the end " + end.ident + " at " + reportPosition(end.latitude, end.longitude);
}

// The line of the report for one level of a segment left out.
std::string leftOutLine(const SegmentEnds& ends, navdata::AirwayLevel level, const std::string& names,
                        const std::string& reason) {
    return "airway segment " + ends.first.ident + " at " + reportPosition(ends.first.latitude, ends.first.longitude) +
           " - " + ends.second.ident + " at " + reportPosition(ends.second.latitude, ends.second.longitude) +
           ", level " + std::to_string(static_cast<int>(level)) + " (" + names + "): " + reason;
}

constexpr navdata::AirwayLevel kLevels[] = {navdata::AirwayLevel::Low, navdata::AirwayLevel::High};

const std::vector<std::string>& namesOf(const SegmentAirways& segment, navdata::AirwayLevel level) {
    return level == navdata::AirwayLevel::Low ? segment.low : segment.high;
}
std::vector<std::string>& namesOf(SegmentAirways& segment, navdata::AirwayLevel level) {
    return level == navdata::AirwayLevel::Low ? segment.low : segment.high;
}

// One line of the report for each level of a segment left out.
void reportLeftOut(LayoutRun& run, const SegmentAirways& segment, const std::string& reason) {
    for (navdata::AirwayLevel level : kLevels)
        if (!namesOf(segment, level).empty())
            run.leftOut.push_back(leftOutLine(segment.ends, level, joined(namesOf(segment, level)), reason));
}

// The segment of the run with these ends, added when new.
SegmentAirways& segmentOf(LayoutRun& run, const SegmentEnds& ends) {
    const auto [found, added] = run.segmentIndex.try_emplace(ends, run.segments.size());
    if (added) {
        run.airwayEnds.insert(ends.first);
        run.airwayEnds.insert(ends.second);
        run.segments.push_back({ends, {}, {}});
    }
    return run.segments[found->second];
}

// Adds the airway of a leg to each level it is on. A name that would not stand as one field of
// the row (a blank where the database had a control character, say) is left out, each level
// it has; the report lists it with the segments.
void addLeg(LayoutRun& run, SegmentAirways& segment, const navdata::AirwayLeg& leg) {
    for (navdata::AirwayLevel level : kLevels) {
        if (!leg.on(level)) continue;
        if (isOneField(leg.airway)) {
            addName(namesOf(segment, level), leg.airway);
            continue;
        }
        ++run.unresolved.segments;
        run.namesLeftOut.push_back(
            leftOutLine(segment.ends, level, leg.airway,
                        "its name holds a blank or a control character, which would split the row"));
    }
}

}  // namespace

void collectAirways(navdata::ConversionState& state, LayoutRun& run) {
    jet::Query& airway = state.db.airway;
    airway.open();
    navdata::PassProgress& progress = state.progressPanel();
    const std::size_t legs = static_cast<std::size_t>(airway.recordCount());
    progress.showPass(navdata::kAirwaysCaption, static_cast<int>(legs));
    run.segmentIndex.reserve(legs);
    run.airwayEnds.reserve(legs);
    progress.pumpMessages();

    const auto groups = navdata::groupAirwayLegs(airway, platform::stretchesFor(legs),
                                                 [&progress] { progress.pumpMessages(); });
    // Table `keys` holds the segment key of every group, as the classic airway pass leaves it.
    jet::Table& keys = state.db.keys;
    for (const navdata::AirwayGroup& group : groups) {
        keys.appendNewValue("klic", group.segmentKey);
        for (const navdata::AirwayLeg& leg : group.legs) {
            addLeg(run, segmentOf(run, group.ends[leg.ends]), leg);
            progress.advance();
        }
        progress.pumpMessages();
    }
    airway.close();
}

namespace {

// A row of the airway file: its two ends and level, the names of segments that come to the
// same ends merged.
struct AirwayRow {
    std::uint32_t first, second;  // objects of the written files
    navdata::AirwayLevel level;
    const std::vector<std::string>* names;             // the first segment's, or `merged`
    std::unique_ptr<std::vector<std::string>> merged;  // when other segments add names
    std::array<char, 10> idents;                       // the two idents filled to 5, upper case: the sort key
};

// The rows by their two objects and level.
class AirwayRows {
public:
    explicit AirwayRows(const LayoutRun& run) : run_(run) {
        rows_.reserve(2 * run.segments.size());
        index_.reserve(2 * run.segments.size());
    }

    void add(std::uint32_t a, std::uint32_t b, navdata::AirwayLevel level, const std::vector<std::string>& names) {
        const std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, b)) << 33) |
                                  (static_cast<std::uint64_t>(std::max(a, b)) << 1) |
                                  (level == navdata::AirwayLevel::High ? 1 : 0);
        const auto [found, added] = index_.try_emplace(key, rows_.size());
        if (added) {
            AirwayRow row{a, b, level, &names, nullptr, {}};
            sortIdents(run_.objects[a].ident, row.idents.data());
            sortIdents(run_.objects[b].ident, row.idents.data() + 5);
            rows_.push_back(std::move(row));
            return;
        }
        AirwayRow& row = rows_[found->second];
        if (!row.merged) {
            row.merged = std::make_unique<std::vector<std::string>>(*row.names);
            row.names = row.merged.get();
        }
        for (const std::string& name : names) addName(*row.merged, name);
    }

    // In the classic file's order: by the first ident, then the second, letter case ignored;
    // rows of the same idents in the order met.
    std::vector<const AirwayRow*> sorted() const {
        std::vector<const AirwayRow*> sorted;
        sorted.reserve(rows_.size());
        for (const AirwayRow& row : rows_) sorted.push_back(&row);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const AirwayRow* x, const AirwayRow* y) { return x->idents < y->idents; });
        return sorted;
    }

private:
    const LayoutRun& run_;
    std::vector<AirwayRow> rows_;
    std::unordered_map<std::uint64_t, std::size_t> index_;
};

// Why a segment cannot be written, or empty: an end that names nothing written, or two ends
// that stand for one object.
std::string unwritable(const LayoutRun& run, const SegmentAirways& segment) {
    const auto first = run.ends.find(segment.ends.first);
    const auto second = run.ends.find(segment.ends.second);
    if (first == run.ends.end()) return endText(segment.ends.first) + " names nothing written";
    if (second == run.ends.end()) return endText(segment.ends.second) + " names nothing written";
    if (first->second == second->second)
        return "both ends stand for " + run.objects[first->second].ident + " " + run.objects[first->second].region;
    return {};
}

// The rows of every segment whose ends name two objects written; the others are left out and
// reported.
void addSegmentRows(LayoutRun& run, AirwayRows& rows) {
    run.leftOut.insert(run.leftOut.end(), run.namesLeftOut.begin(), run.namesLeftOut.end());
    for (const SegmentAirways& segment : run.segments) {
        const std::size_t levels = (segment.low.empty() ? 0 : 1) + (segment.high.empty() ? 0 : 1);
        if (levels == 0) continue;
        if (const std::string reason = unwritable(run, segment); !reason.empty()) {
            run.unresolved.segments += levels;
            reportLeftOut(run, segment, reason);
            continue;
        }
        const std::uint32_t a = run.ends.find(segment.ends.first)->second;
        const std::uint32_t b = run.ends.find(segment.ends.second)->second;
        for (navdata::AirwayLevel level : kLevels)
            if (!namesOf(segment, level).empty()) rows.add(a, b, level, namesOf(segment, level));
    }
}

void appendEnd(std::string& line, const EndReference& end) {
    navdata::appendRightFilled(line, end.ident, 5);
    line += ' ';
    line += end.region;
    line += ' ';
    line += end.type == 11 ? "11" : " " + std::to_string(end.type);
    line += ' ';
}

std::string rowLine(const LayoutRun& run, const AirwayRow& row) {
    std::string line;
    appendEnd(line, run.objects[row.first]);
    appendEnd(line, run.objects[row.second]);
    line += "N ";
    const navdata::LevelBand band = navdata::levelBand(row.level);
    xplane::appendLevelText(line, row.level, band.base, band.top);
    line += ' ';
    line += joined(*row.names);
    return line;
}

}  // namespace

void writeAirwayFile(navdata::ConversionState& state, LayoutRun& run) {
    AirwayRows rows(run);
    addSegmentRows(run, rows);
    xplane::XPlaneFile file(run.layout.folder + "earth_awy.dat");
    writeHeader(file, run.layout.awyVersion, "AwyXP1101", state.db.cycleName());
    for (const AirwayRow* row : rows.sorted()) file.writeLine(rowLine(run, *row));
    file.finish();
    state.written.push_back(navdata::WrittenFile{file.path(), file.linesWritten()});
}

}  // namespace kolmar::xp11
