// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/classic/navaid_file_writer.h"

#include <cstdint>
#include <string>

#include "xplane/original_navaid_file.h"
#include "navdata/text_words.h"
#include "xplane/xplane_file.h"
#include "xplane/xplane_text.h"
#include "xplane/classic/navaid_rows.h"

namespace kolmar::classic {

namespace {

constexpr int kNavaidFileVersion = 810;

// The fields of the rows, resolved once: the file has tens of thousands of rows.
struct RowFields {
    explicit RowFields(const navdata::WorkTable& t)
        : typ(t.fieldIndex("typ")), lat(t.fieldIndex("lat")), lon(t.fieldIndex("lon")), elev(t.fieldIndex("elev")),
          freq(t.fieldIndex("freq")), dist(t.fieldIndex("dist")), flags(t.fieldIndex("flags")), id(t.fieldIndex("id")),
          name(t.fieldIndex("name")) {}
    int typ, lat, lon, elev, freq, dist, flags, id, name;
};

// The line of the current row into `line`: layout A for NDBs and VORs, whose figure has one
// decimal, layout B with three for every other row code; false for a row code outside 2 to
// 13 (or none), which gives no line.
bool rowLine(const navdata::WorkTable& navxp, const RowFields& f, std::string& line) {
    const std::int32_t rowCode = navxp.asInteger(f.typ);
    if (rowCode < 2 || rowCode > 13) return false;
    const bool ndbOrVor = rowCode <= 3;
    line.clear();
    line += std::to_string(rowCode);
    line += ' ';
    line += xplane::CoordinateText(navxp.asDouble(f.lat), xplane::Axis::Latitude, 8);
    line += ' ';
    line += xplane::CoordinateText(navxp.asDouble(f.lon), xplane::Axis::Longitude, 8);
    line += ' ';
    line += xplane::integerText(navxp.asInteger(f.elev), 6);
    line += ' ';
    line += xplane::integerText(navxp.asInteger(f.freq), 5);
    line += ' ';
    line += xplane::integerText(navxp.asInteger(f.dist), 3);
    line += ' ';
    line += ndbOrVor ? xplane::fixedPointText(navxp.asDouble(f.flags), 6, 1)
                     : xplane::fixedPointText(navxp.asDouble(f.flags), 11, 3);
    line += ' ';
    navdata::appendRightFilled(line, navxp.asText(f.id), 4);
    line += ' ';
    line += navxp.asText(f.name);
    return true;
}

}  // namespace

void writeNavaidFile(navdata::ConversionState& state) {
    navdata::WorkTable rows = navaidRowTable(state.navxp);
    writeNavaidRows(state, rows);
}

void writeNavaidRows(navdata::ConversionState& state, navdata::WorkTable& navxp) {
    xplane::XPlaneFile file(state.XpPath + "earth_nav.dat");
    file.sumContent();  // the sum by which the next run knows the file for its own
    xplane::WriteFileHeader(file, kNavaidFileVersion, state.db.cycleName());

    navxp.sort("typ;name");
    navxp.first();

    const RowFields f(navxp);

    std::string line;
    for (; !navxp.eof(); navxp.next())
        if (rowLine(navxp, f, line)) file.writeLine(line);

    // The file is recorded as the program's own before it replaces X-Plane's, so that the next
    // run does not copy it over the original kept in earth_nav.ori.
    file.finish([&state, &file] { xplane::recordWrittenNavaidFile(state, file.contentSum()); });
    state.written.push_back(navdata::WrittenFile{file.path(), file.linesWritten()});
    state.progressPanel().hidePanel();
}

}  // namespace kolmar::classic
