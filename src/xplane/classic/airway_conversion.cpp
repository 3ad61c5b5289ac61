// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/classic/airway_conversion.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "navdata/airway_groups.h"
#include "navdata/text_words.h"
#include "platform/parallel_work.h"
#include "xplane/airway_text.h"
#include "xplane/original_navaid_file.h"
#include "xplane/xplane_file.h"
#include "xplane/xplane_text.h"

namespace kolmar::classic {

namespace {

constexpr int kAirwayVersion = 640;
constexpr int kDecimals = 6;
constexpr std::size_t kIdentWidth = 6;

// The characters of a segment's text that reach the file, and the word of the text that holds
// the names, of which a record keeps the first 30 characters to compare.
constexpr std::size_t kWrittenLength = 125;
constexpr int kNamesWord = 10;
constexpr std::size_t kNamesLength = 30;

// Ident filled to 6, latitude, blank, longitude, blank. With the usual coordinate widths this
// is 29 characters; a coordinate that rounds up to one more integer digit (9.9999999 becomes
// 010.000000) makes the block one character longer, and the block is then still written whole.
void appendEndpointBlock(std::string& text, const navdata::WaypointPlace& end) {
    navdata::appendRightFilled(text, end.ident, kIdentWidth);
    text += xplane::CoordinateText(end.latitude, xplane::Axis::Latitude, kDecimals);
    text += ' ';
    text += xplane::CoordinateText(end.longitude, xplane::Axis::Longitude, kDecimals);
    text += ' ';
}

// The text of a segment in the file: the two endpoint blocks, the level text and a blank, the
// airways joined with "-".
std::string segmentText(const navdata::AirwaySegment& segment) {
    std::string text;
    appendEndpointBlock(text, segment.ends.first);
    appendEndpointBlock(text, segment.ends.second);
    xplane::appendLevelText(text, segment.level, segment.base, segment.top);
    text += ' ';
    for (std::size_t i = 0; i < segment.airways.size(); ++i) {
        if (i > 0) text += '-';
        text += segment.airways[i];
    }
    return text;
}

// The texts of the groups' segments, each stretch of groups written into one buffer of its own
// side by side. A segment's names, by which a repeated segment is told, are the first 30
// characters of the tenth word of its text: the names with the usual widths.
class SegmentTexts {
public:
    explicit SegmentTexts(const std::vector<navdata::AirwayGroup>& groups)
        : places_(groups.size()), buffers_(platform::stretchesFor(groups.size())) {
        const std::size_t stretches = buffers_.size();
        platform::eachStretch(stretches, [&](std::size_t k) {
            for (std::size_t g = groups.size() * k / stretches; g < groups.size() * (k + 1) / stretches; ++g)
                place(groups[g], k, places_[g]);
        });
    }

    bool has(std::size_t group, navdata::AirwayLevel level) const { return places_[group].of(level).length > 0; }
    std::string_view text(std::size_t group, navdata::AirwayLevel level) const {
        const Place& place = places_[group].of(level);
        return std::string_view(buffers_[places_[group].buffer]).substr(place.offset, place.length);
    }
    std::string_view names(std::size_t group, navdata::AirwayLevel level) const {
        return text(group, level).substr(places_[group].of(level).namesStart, places_[group].of(level).namesLength);
    }

private:
    struct Place {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;  // 0 for a level the group has no segment of
        std::uint16_t namesStart = 0;
        std::uint16_t namesLength = 0;
    };
    struct GroupPlaces {
        std::uint32_t buffer = 0;
        Place low, high;
        Place& of(navdata::AirwayLevel level) { return level == navdata::AirwayLevel::Low ? low : high; }
        const Place& of(navdata::AirwayLevel level) const {
            return level == navdata::AirwayLevel::Low ? low : high;
        }
    };

    void place(const navdata::AirwayGroup& group, std::size_t k, GroupPlaces& places) {
        std::string& buffer = buffers_[k];
        places.buffer = static_cast<std::uint32_t>(k);
        for (navdata::AirwayLevel level : {navdata::AirwayLevel::Low, navdata::AirwayLevel::High}) {
            const std::optional<navdata::AirwaySegment> segment = navdata::groupSegment(group, level);
            if (!segment) continue;
            const std::string text = segmentText(*segment);
            const std::string_view names = navdata::LineWords(text).word(kNamesWord).substr(0, kNamesLength);
            Place& place = places.of(level);
            place.offset = static_cast<std::uint32_t>(buffer.size());
            place.length = static_cast<std::uint32_t>(text.size());
            place.namesStart = names.empty() ? 0 : static_cast<std::uint16_t>(names.data() - text.data());
            place.namesLength = static_cast<std::uint16_t>(names.size());
            buffer += text;
        }
    }

    std::vector<GroupPlaces> places_;
    std::vector<std::string> buffers_;
};

class AirwayPass {
public:
    explicit AirwayPass(navdata::ConversionState& state)
        : state_(state),
          air_m_(state.air_m),
          keyField_(air_m_.fieldIndex("key")),
          key1Field_(air_m_.fieldIndex("key1")),
          avField_(air_m_.fieldIndex("av")),
          levelField_(air_m_.fieldIndex("level")),
          groupField_(air_m_.fieldIndex("group")) {}

    void run() {
        jet::Query& airway = state_.db.airway;
        airway.open();
        air_m_.open();

        navdata::PassProgress& progress = state_.progressPanel();
        progress.showPass(navdata::kAirwaysCaption, airway.recordCount());
        progress.pumpMessages();

        xplane::XPlaneFile file(state_.XpPath + "earth_awy.dat");
        file.sumContent();  // the sum by which the next run knows the file for its own
        xplane::WriteFileHeader(file, kAirwayVersion, state_.db.cycleName());

        const std::size_t legs = static_cast<std::size_t>(airway.recordCount());
        std::vector<navdata::AirwayGroup> groups = navdata::groupAirwayLegs(
            airway, platform::stretchesFor(legs), [&progress] { progress.pumpMessages(); });
        const SegmentTexts texts(groups);
        storeSegments(groups, texts, progress);
        writeSegments(file, texts);
        state_.airwayGroups = std::move(groups);

        file.finish([this, &file] { xplane::recordWrittenFile(state_, "earth_awy.dat", file.contentSum()); });
        airway.close();
        state_.written.push_back(navdata::WrittenFile{file.path(), file.linesWritten()});
    }

private:
    // Stores the segments of each group in query order, unless the segment key of the group
    // was stored before.
    void storeSegments(const std::vector<navdata::AirwayGroup>& groups, const SegmentTexts& texts,
                       navdata::PassProgress& progress) {
        jet::Table& keys = state_.db.keys;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (keys.appendNewValue("klic", groups[g].segmentKey)) {
                for (navdata::AirwayLevel level : {navdata::AirwayLevel::Low, navdata::AirwayLevel::High})
                    if (texts.has(g, level)) store(groups[g], g, level, texts.names(g, level));
            }
            for (std::size_t leg = 0; leg < groups[g].legs.size(); ++leg) {
                progress.advance();
                progress.pumpMessages();
            }
        }
    }

    void store(const navdata::AirwayGroup& group, std::size_t index, navdata::AirwayLevel level,
               std::string_view names) {
        air_m_.append();
        air_m_.takeText(keyField_, navdata::identKey(group.ends.front().first.ident));
        air_m_.takeText(key1Field_, navdata::identKey(group.ends.front().second.ident));
        air_m_.setText(avField_, names);
        air_m_.setInteger(levelField_, static_cast<int>(level));
        air_m_.setInteger(groupField_, static_cast<int>(index));
    }

    void writeSegments(xplane::XPlaneFile& file, const SegmentTexts& texts) {
        air_m_.sort("key;key1");

        // A record is left out when an earlier record of the same run of equal endpoints
        // has its level and the same first 30 characters of names: a segment the database
        // holds in both directions is written once per level, and the high segment of a
        // group of legs of both levels is written beside its low one.
        std::string runKey, runKey1;
        // Level and names of the records written of the run, read in place: the table does not
        // change while it is written.
        std::vector<std::pair<int, std::string_view>> runWritten;
        for (air_m_.first(); !air_m_.eof(); air_m_.next()) {
            const std::string& key = air_m_.asText(keyField_);
            const std::string& key1 = air_m_.asText(key1Field_);
            if (key != runKey || key1 != runKey1) {
                runKey = key;
                runKey1 = key1;
                runWritten.clear();
            }
            const int level = air_m_.asInteger(levelField_);
            const std::pair<int, std::string_view> levelAndNames{level, air_m_.asText(avField_)};
            if (std::find(runWritten.begin(), runWritten.end(), levelAndNames) != runWritten.end()) continue;
            runWritten.push_back(levelAndNames);
            const std::string_view text = texts.text(static_cast<std::size_t>(air_m_.asInteger(groupField_)),
                                                     static_cast<navdata::AirwayLevel>(level));
            file.writeLine(navdata::trimControls(text.substr(0, kWrittenLength)));
        }
    }

    navdata::ConversionState& state_;
    navdata::WorkTable& air_m_;
    const int keyField_;
    const int key1Field_;
    const int avField_;
    const int levelField_;
    const int groupField_;
};

}  // namespace

void convertAirways(navdata::ConversionState& state) { AirwayPass(state).run(); }

}  // namespace kolmar::classic
