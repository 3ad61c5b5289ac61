#include "fixawy/airway_conversion.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "data/text_words.h"
#include "data/xplane_file.h"
#include "data/xplane_text.h"

namespace kolmar::fixawy {

namespace {

// Caption of the progress panel, in the ANSI code page (Windows-1250): "Přenos Airways".
constexpr const char* kAirwayCaption = "P\xF8"
                                       "enos Airways";

constexpr int kAirwayVersion = 640;
constexpr int kDecimals = 6;

// What follows the two endpoint blocks of a segment: X-Plane's segment type, base and top
// (hundreds of feet), each level text ending with a blank.
constexpr std::string_view kLowLevelText = "1 055 240 ";
constexpr std::string_view kHighLevelText = "2 240 460 ";

// Characters of an endpoint block that identify the endpoint: its ident filled to 5.
constexpr std::size_t kIdentKeyLength = 5;
constexpr std::size_t kIdentWidth = 6;

// `key` and `data` of a segment record together hold this many characters of its text.
constexpr std::size_t kDataStart = 5;
constexpr std::size_t kDataLength = 120;
constexpr std::size_t kNamesLength = 30;

// Ident filled to 6, latitude, blank, longitude, blank. With the usual coordinate widths
// this is 29 characters; a coordinate that rounds up to one more integer digit (9.9999999
// becomes 010.000000) makes the block one character longer, and the block is then still
// handled as a whole.
std::string endpointBlock(std::string_view ident, double latitude, double longitude) {
    std::string block;
    data::appendRightFilled(block, ident, kIdentWidth);
    block += data::CoordinateText(latitude, data::Axis::Latitude, kDecimals);
    block += ' ';
    block += data::CoordinateText(longitude, data::Axis::Longitude, kDecimals);
    block += ' ';
    return block;
}

std::string_view identKey(const std::string& block) {
    return std::string_view(block).substr(0, kIdentKeyLength);
}

// One level (low or high) of the group in progress.
struct PendingLevel {
    bool pending = false;
    std::string names;  // airway idents joined with "-"

    void add(const std::string& airwayIdent) {
        if (!pending) {
            names = airwayIdent;
            pending = true;
        } else {
            names += '-';
            names += airwayIdent;
        }
    }
};

// The consecutive legs between the same two waypoints (same group pair).
struct Group {
    std::string pair;    // first ident directly followed by the second, compared exactly
    std::string first;   // endpoint block of the first waypoint, as the query gives it
    std::string second;  // endpoint block of the second waypoint
    PendingLevel low;
    PendingLevel high;
};

class AirwayPass {
public:
    explicit AirwayPass(data::ConversionState& state)
        : state_(state),
          air_m_(state.air_m),
          keyField_(air_m_.fieldIndex("key")),
          key1Field_(air_m_.fieldIndex("key1")),
          dataField_(air_m_.fieldIndex("data")),
          avField_(air_m_.fieldIndex("av")) {}

    void run() {
        jet::Query& airway = state_.db.airway;
        airway.open();
        air_m_.open();

        data::PassProgress& progress = *state_.progress;
        progress.showPass(kAirwayCaption, airway.recordCount());
        progress.pumpMessages();

        data::XPlaneFile file(state_.XpPath + "earth_awy.dat");
        data::WriteFileHeader(file, kAirwayVersion, state_.db.cycleName());

        collectSegments(airway, progress);
        writeSegments(file);

        file.finish();
        airway.close();
        state_.written.push_back(data::WrittenFile{file.path(), file.linesWritten()});
    }

private:
    void collectSegments(jet::Query& airway, data::PassProgress& progress) {
        // Column indices are resolved once; the query runs over every airway leg.
        const int nameField = airway.fieldIndex("Airways.Ident");
        const int levelField = airway.fieldIndex("Level");
        const int ident1Field = airway.fieldIndex("Waypoints.Ident");
        const int latitude1Field = airway.fieldIndex("Waypoints.Latitude");
        const int longitude1Field = airway.fieldIndex("Waypoints.Longtitude");
        const int ident2Field = airway.fieldIndex("Waypoints_1.Ident");
        const int latitude2Field = airway.fieldIndex("Waypoints_1.Latitude");
        const int longitude2Field = airway.fieldIndex("Waypoints_1.Longtitude");

        Group group;
        bool inGroup = false;
        std::string pair;
        for (airway.first(); !airway.eof(); airway.next()) {
            std::string ident1 = airway.asText(ident1Field);
            std::string ident2 = airway.asText(ident2Field);
            pair = ident1;
            pair += ident2;
            if (!inGroup || pair != group.pair) {
                if (inGroup) closeGroup(group);
                group.pair = pair;
                group.first = endpointBlock(ident1, airway.asDouble(latitude1Field),
                                            airway.asDouble(longitude1Field));
                group.second = endpointBlock(ident2, airway.asDouble(latitude2Field),
                                             airway.asDouble(longitude2Field));
                group.low = PendingLevel{};
                group.high = PendingLevel{};
                inGroup = true;
            }

            // The level code is compared exactly: a lower-case letter adds nothing.
            const std::string level = airway.asText(levelField);
            if (level == "L") {
                group.low.add(airway.asText(nameField));
            } else if (level == "H") {
                group.high.add(airway.asText(nameField));
            } else if (level == "B") {
                const std::string name = airway.asText(nameField);
                group.low.add(name);
                group.high.add(name);
            }

            progress.advance();
            progress.pumpMessages();
        }
        if (inGroup) closeGroup(group);
    }

    void closeGroup(const Group& group) {
        // The key keeps the query's first endpoint first, whatever the order written.
        std::string segmentKey(identKey(group.first));
        segmentKey += identKey(group.second);

        // A segment runs from the smaller ident to the greater one, compared by character
        // code; equal idents stay as they are.
        const bool exchange =
            std::memcmp(identKey(group.first).data(), identKey(group.second).data(), kIdentKeyLength) > 0;
        const std::string& from = exchange ? group.second : group.first;
        const std::string& to = exchange ? group.first : group.second;

        jet::Table& keys = state_.db.keys;
        if (keys.containsValue("klic", segmentKey)) return;  // this pair was stored before

        if (group.low.pending) store(from, to, kLowLevelText, group.low.names);
        if (group.high.pending) store(from, to, kHighLevelText, group.high.names);
        keys.appendValue("klic", segmentKey);
    }

    void store(const std::string& from, const std::string& to, std::string_view levelText,
               const std::string& names) {
        std::string text;
        text.reserve(from.size() + to.size() + levelText.size() + names.size());
        text += from;
        text += to;
        text += levelText;
        text += names;

        air_m_.append();
        air_m_.setText(keyField_, std::string_view(text).substr(0, kIdentKeyLength));
        air_m_.setText(key1Field_, identKey(to));
        air_m_.setText(dataField_, std::string_view(text).substr(kDataStart, kDataLength));
        air_m_.setText(avField_, data::LineWords(text).word(10).substr(0, kNamesLength));
        air_m_.post();
    }

    void writeSegments(data::XPlaneFile& file) {
        air_m_.sort("key;key1");

        std::string previousKey, previousKey1, previousNames;
        std::string line;
        for (air_m_.first(); !air_m_.eof(); air_m_.next()) {
            const std::string& key = air_m_.asText(keyField_);
            const std::string& key1 = air_m_.asText(key1Field_);
            const std::string& names = air_m_.asText(avField_);
            // A record that repeats the one before it (same endpoints, same first 30
            // characters of names, whatever the level) is left out.
            if (key != previousKey || key1 != previousKey1 || names != previousNames) {
                line = key;
                line += air_m_.asText(dataField_);
                file.writeLine(data::trimControls(line));
            }
            previousKey = key;
            previousKey1 = key1;
            previousNames = names;
        }
    }

    data::ConversionState& state_;
    data::WorkTable& air_m_;
    const int keyField_;
    const int key1Field_;
    const int dataField_;
    const int avField_;
};

}  // namespace

void convertAirways(data::ConversionState& state) { AirwayPass(state).run(); }

}  // namespace kolmar::fixawy
