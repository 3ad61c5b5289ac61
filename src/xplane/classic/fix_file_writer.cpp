// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/classic/fix_file_writer.h"

#include <string>

#include "navdata/waypoints.h"
#include "xplane/original_navaid_file.h"
#include "xplane/xplane_file.h"
#include "xplane/xplane_text.h"

namespace kolmar::classic {

namespace {

constexpr int kFixVersion = 600;
constexpr int kDecimals = 6;

// Latitude, blank, longitude, blank, ident as read: a positive longitude follows two blanks,
// since its coordinate text begins with the blank of its sign.
void fixLine(std::string& line, const navdata::WaypointPlace& waypoint) {
    line = xplane::CoordinateText(waypoint.latitude, xplane::Axis::Latitude, kDecimals);
    line += ' ';
    line += xplane::CoordinateText(waypoint.longitude, xplane::Axis::Longitude, kDecimals);
    line += ' ';
    line += waypoint.ident;
}

}  // namespace

void writeFixFile(navdata::ConversionState& state) {
    jet::Query& wpq = state.db.wpq;
    wpq.open();

    navdata::PassProgress& progress = state.progressPanel();
    progress.showPass(navdata::kFixesCaption, wpq.recordCount());

    xplane::XPlaneFile file(state.XpPath + "earth_fix.dat");
    file.sumContent();  // the sum by which the next run knows the file for its own
    xplane::WriteFileHeader(file, kFixVersion, state.db.cycleName());

    const navdata::WaypointRows waypoints(wpq);
    std::string line;
    for (std::size_t row = 0; row < waypoints.size(); ++row) {
        fixLine(line, waypoints.at(row));
        file.writeLine(line);
        progress.advance();
        progress.pumpMessages();
    }

    file.finish([&state, &file] { xplane::recordWrittenFile(state, "earth_fix.dat", file.contentSum()); });
    state.written.push_back(navdata::WrittenFile{file.path(), file.linesWritten()});
}

}  // namespace kolmar::classic
