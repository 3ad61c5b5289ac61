// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xp11/left_out_report.h"

#include "xplane/xplane_text.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"

namespace kolmar::xp11 {

std::string leftOutReportPath(const std::string& dataFolder) {
    return dataFolder + platform::pathSeparator() + "left_out.txt";
}

std::string leftOutSummary(const UnresolvedCounts& counts) {
    return "Left out as unresolved: " + std::to_string(counts.fixes) + " fixes, " + std::to_string(counts.navaids) +
           " navaids, " + std::to_string(counts.segments) + " airway segments; fixes made for airway ends: " +
           std::to_string(counts.madeFixes);
}

std::string reportPosition(double latitude, double longitude) {
    return xplane::fixedPointText(latitude, 0, 6) + ' ' + xplane::fixedPointText(longitude, 0, 6);
}

void writeLeftOutReport(const LayoutRun& run, const std::string& ansiPath) {
    platform::ReplacingFile file(ansiPath);
    std::string text = leftOutSummary(run.unresolved) + "\r\n";
    for (const std::string& line : run.leftOut) {
        // A text of the database or of a file read may hold a control character: a blank in
        // its place keeps the line one line.
        for (char c : line) text += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
        text += "\r\n";
    }
    file.write(text.data(), text.size());
    file.commit();
}

}  // namespace kolmar::xp11
