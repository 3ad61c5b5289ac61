// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/classic/airway_conversion.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "navdata/text_words.h"
#include "xplane/original_navaid_file.h"
#include "xplane/xplane_file.h"
#include "xplane/xplane_text.h"
#include "navdata/airway_groups.h"

namespace kolmar::classic {

namespace {

constexpr int kAirwayVersion = 640;

class AirwayPass {
public:
    explicit AirwayPass(navdata::ConversionState& state)
        : state_(state),
          air_m_(state.air_m),
          keyField_(air_m_.fieldIndex("key")),
          key1Field_(air_m_.fieldIndex("key1")),
          dataField_(air_m_.fieldIndex("data")),
          avField_(air_m_.fieldIndex("av")),
          levelField_(air_m_.fieldIndex("level")) {}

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
        const std::size_t stretches =
            legs >= kLegsWorthStretches ? std::max(1u, std::min(4u, std::thread::hardware_concurrency())) : 1;
        storeSegments(navdata::prepareAirwayGroups(airway, stretches, [&progress] { progress.pumpMessages(); }), progress);
        writeSegments(file);

        file.finish([this, &file] { xplane::recordWrittenFile(state_, "earth_awy.dat", file.contentSum()); });
        airway.close();
        state_.written.push_back(navdata::WrittenFile{file.path(), file.linesWritten()});
    }

private:
    // From this many legs on, the legs are prepared in stretches side by side.
    static constexpr std::size_t kLegsWorthStretches = 20000;

    // Stores the segments of each group in query order, unless the pair of its segment key was
    // stored before. The texts of the records move into the table.
    void storeSegments(std::vector<std::vector<navdata::PreparedGroup>> stretches, navdata::PassProgress& progress) {
        jet::Table& keys = state_.db.keys;
        for (std::vector<navdata::PreparedGroup>& groups : stretches) {
            for (navdata::PreparedGroup& group : groups) {
                if (keys.appendNewValue("klic", group.segmentKey)) {
                    if (group.low) store(std::move(*group.low));
                    if (group.high) store(std::move(*group.high));
                }
                for (std::size_t leg = 0; leg < group.legs; ++leg) {
                    progress.advance();
                    progress.pumpMessages();
                }
            }
        }
    }

    void store(navdata::SegmentRecord&& record) {
        air_m_.append();
        air_m_.takeText(keyField_, std::move(record.key));
        air_m_.takeText(key1Field_, std::move(record.key1));
        air_m_.takeText(dataField_, std::move(record.data));
        air_m_.takeText(avField_, std::move(record.av));
        air_m_.setInteger(levelField_, record.level);
    }

    void writeSegments(xplane::XPlaneFile& file) {
        air_m_.sort("key;key1");

        // A record is left out when an earlier record of the same run of equal endpoints
        // has its level and the same first 30 characters of names: a segment the database
        // holds in both directions is written once per level, and the high segment of a
        // group of legs of both levels is written beside its low one.
        std::string runKey, runKey1;
        // Level and names of the records written of the run, read in place: the table does not
        // change while it is written.
        std::vector<std::pair<int, std::string_view>> runWritten;
        std::string line;
        for (air_m_.first(); !air_m_.eof(); air_m_.next()) {
            const std::string& key = air_m_.asText(keyField_);
            const std::string& key1 = air_m_.asText(key1Field_);
            if (key != runKey || key1 != runKey1) {
                runKey = key;
                runKey1 = key1;
                runWritten.clear();
            }
            const std::pair<int, std::string_view> levelAndNames{air_m_.asInteger(levelField_), air_m_.asText(avField_)};
            if (std::find(runWritten.begin(), runWritten.end(), levelAndNames) != runWritten.end()) continue;
            runWritten.push_back(levelAndNames);
            line = key;
            line += air_m_.asText(dataField_);
            file.writeLine(navdata::trimControls(line));
        }
    }

    navdata::ConversionState& state_;
    navdata::WorkTable& air_m_;
    const int keyField_;
    const int key1Field_;
    const int dataField_;
    const int avField_;
    const int levelField_;
};

}  // namespace

void convertAirways(navdata::ConversionState& state) { AirwayPass(state).run(); }

}  // namespace kolmar::classic
