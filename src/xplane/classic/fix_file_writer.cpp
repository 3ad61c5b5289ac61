// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/classic/fix_file_writer.h"

#include <string>

#include "xplane/original_navaid_file.h"
#include "xplane/xplane_file.h"
#include "xplane/xplane_text.h"

namespace kolmar::classic {

namespace {

constexpr int kFixVersion = 600;
constexpr int kDecimals = 6;

}  // namespace

void writeFixFile(navdata::ConversionState& state) {
    jet::Query& wpq = state.db.wpq;
    wpq.open();

    // Column indices are resolved once; the query runs over every waypoint of the database.
    const int latitudeField = wpq.fieldIndex("Latitude");
    const int longitudeField = wpq.fieldIndex("Longtitude");
    const int identField = wpq.fieldIndex("Ident");

    navdata::PassProgress& progress = state.progressPanel();
    progress.showPass(navdata::kFixesCaption, wpq.recordCount());

    xplane::XPlaneFile file(state.XpPath + "earth_fix.dat");
    file.sumContent();  // the sum by which the next run knows the file for its own
    xplane::WriteFileHeader(file, kFixVersion, state.db.cycleName());

    std::string line;
    for (wpq.first(); !wpq.eof();) {
        line = xplane::CoordinateText(wpq.asDouble(latitudeField), xplane::Axis::Latitude, kDecimals);
        line += ' ';
        line += xplane::CoordinateText(wpq.asDouble(longitudeField), xplane::Axis::Longitude, kDecimals);
        line += ' ';
        line += wpq.asText(identField);
        file.writeLine(line);

        wpq.next();
        progress.advance();
        progress.pumpMessages();
    }

    file.finish([&state, &file] { xplane::recordWrittenFile(state, "earth_fix.dat", file.contentSum()); });
    state.written.push_back(navdata::WrittenFile{file.path(), file.linesWritten()});
}

}  // namespace kolmar::classic
