// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xp11/old_navaid_file.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "navdata/existing_navaid_reader.h"
#include "navdata/table_fields.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text_file.h"
#include "xplane/xp11/words.h"

namespace kolmar::xp11 {

namespace {

std::string runwayKey(const NavaidRow& row) { return row.airport + ' ' + row.runway; }

void appendPosition(navdata::WorkTable& table, const navdata::PositionFields& f, const NavaidRow& row) {
    table.append();
    table.setText(f.id, row.airport + row.runway);
    table.setDouble(f.lat, row.latitude);
    table.setDouble(f.lon, row.longitude);
    table.setInteger(f.elev, row.elevation);
    table.setText(f.ident, row.ident);
}

// The position and bias of an ILS DME.
void appendDme(navdata::WorkTable& idme, const navdata::PositionFields& f, int biasField, const NavaidRow& row) {
    appendPosition(idme, f, row);
    idme.setDouble(biasField, row.figure);
}

}  // namespace

void readOldNavaidFile(navdata::ConversionState& state, LayoutRun& run) {
    waitForDefaultData(run);
    for (const std::string& warning : run.defaultDataWarnings) state.warnings.push_back(warning);
    navdata::clearExistingNavaidTables(state);

    const std::string text = platform::readTextFile(state.originalNavaidFile());
    const int version = fileVersion(std::string_view(text).substr(0, 4096));
    run.resolver.addRunwayRegions(text);
    const navdata::PositionFields ilocFields(state.iloc);
    const int hdg = state.iloc.fieldIndex("hdg");
    const navdata::PositionFields igsFields(state.igs);
    const navdata::PositionFields idmeFields(state.idme);
    const int bias = state.idme.fieldIndex("bias");
    bool localizers = false;
    // The runway of each localizer by airport and ident, for the ILS DMEs that name no runway.
    std::unordered_map<std::string, std::string> localizerRunways;
    std::vector<NavaidRow> dmesWithoutRunway;

    std::size_t passedOver = 0;
    std::size_t pos = 0;
    int lineNumber = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line = std::string_view(text).substr(pos, end - pos);
        pos = end + 1;
        if (++lineNumber <= 2) continue;  // "I" and the version line
        const auto fields = splitFields(line);
        if (fields.size() == 1 && fields[0] == "99") break;
        RowFault fault;
        const auto row = parseNavaidRow(line, version, &fault);
        if (fault != RowFault::None) ++passedOver;
        if (!row) continue;
        switch (row->code) {
            case 3: state.oldVors.add(row->ident, row->latitude, row->longitude, row->figure); break;
            case 4:
            case 5: {
                localizers = true;
                run.localizerIdents.emplace(runwayKey(*row), row->ident);
                localizerRunways.emplace(row->airport + ' ' + row->ident, row->runway);
                // From 1150 on the figure is the magnetic course x 360 + the true bearing. The
                // course is kept by runway and ident, as the position is, so that a localizer
                // takes both from the same row.
                double bearing = row->figure;
                if (version >= 1150) {
                    run.magneticCourses.add(runwayKey(*row), row->ident, static_cast<int>(std::floor(row->figure / 360)));
                    bearing = std::fmod(row->figure, 360.0);
                }
                appendPosition(state.iloc, ilocFields, *row);
                state.iloc.setDouble(hdg, bearing);
                break;
            }
            case 6: appendPosition(state.igs, igsFields, *row); break;
            case 12:
                // An ILS DME: its airport is its terminal area.
                if (row->airport.empty() || row->airport == "ENRT") break;
                if (!row->runway.empty())
                    appendDme(state.idme, idmeFields, bias, *row);
                else
                    dmesWithoutRunway.push_back(*row);
                break;
            case 7:
            case 8:
            case 9:
            case 14:
            case 15:
            case 16: {
                CarriedRow carried;
                carried.code = row->code;
                carried.rewrite = version < 1100;
                if (carried.rewrite)
                    carried.row = *row;
                else
                    carried.text = std::string(line);
                run.carried.push_back(std::move(carried));
                break;
            }
            default: break;
        }
    }
    for (NavaidRow& dme : dmesWithoutRunway) {
        const auto runway = localizerRunways.find(dme.airport + ' ' + dme.ident);
        if (runway == localizerRunways.end()) continue;
        dme.runway = runway->second;
        appendDme(state.idme, idmeFields, bias, dme);
    }
    // The default data's navaid file read as the old one too was counted as it loaded (from
    // version 1100 on, which the loading reads).
    const bool countedAsDefaultData = version >= 1100 && state.originalNavaidFile() == state.XpPath + "earth_nav.dat";
    if (passedOver > 0 && !countedAsDefaultData)
        state.warnings.push_back(passedOverWarning(state.originalNavaidFile(), passedOver));
    if (!localizers)
        state.warnings.push_back(platform::pathText(state.originalNavaidFile()) +
                                 ": no localizer line (row code 4 or 5) in this copy of the old navaid file, so no "
                                 "marker beacons or ILS positions could be taken from it");
}

}  // namespace kolmar::xp11
