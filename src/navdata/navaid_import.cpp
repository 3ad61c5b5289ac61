// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/navaid_import.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "navdata/table_fields.h"

namespace kolmar::navdata {

namespace {

// Gauge caption, ANSI (Windows-1250): "Přenos NDB+VOR" ("ř" is byte F8).
constexpr std::string_view kCaption = "P\xF8" "enos NDB+VOR";

// Kinds of navaid in column `Type`.
enum NavaidType : std::int64_t {
    kVor = 1,
    kVortac = 2,
    kTacan = 3,
    kVorDme = 4,
    kNdb = 5,
    kDme = 9,
};

// Range of the VOR kinds by their one-letter usage code; 0 when the code gives none.
std::int32_t rangeByUsage(std::string_view usage) {
    if (usage == "H") return 25;
    if (usage == "T") return 60;
    if (usage == "B") return 195;
    return 0;
}

// The word that ends the name of a VOR record.
std::string_view vorSuffix(std::int64_t type) {
    switch (type) {
    case kVortac: return " VORTAC";
    case kVorDme: return " VOR-DME";
    default: return " VOR";
    }
}

}  // namespace

void importNavaids(ConversionState& state) {
    WorkTable& navxp = state.navxp;
    jet::Table& nav = state.db.Nav;
    PassProgress& progress = state.progressPanel();

    if (!navxp.active()) navxp.open();
    progress.showPass(kCaption, nav.recordCount());
    if (nav.eof()) return;

    const NavxpFields f(navxp);

    const int colIdent = nav.fieldIndex("Ident");
    const int colType = nav.fieldIndex("Type");
    const int colName = nav.fieldIndex("Name");
    const int colUsage = nav.fieldIndex("Usage");
    const int colLatitude = nav.fieldIndex("Latitude");
    const int colLongitude = nav.fieldIndex("Longtitude");
    const int colElevation = nav.fieldIndex("Elevation");
    const int colFreqi = nav.fieldIndex("freqi");

    // Every row from the one the table stands on (the first, in a run) to the last.
    while (!nav.eof()) {
        const std::int64_t type = nav.asInteger(colType);
        const std::string ident = nav.asText(colIdent);
        const std::string navName = nav.asText(colName);
        const double latitude = nav.asDouble(colLatitude);
        const double longitude = nav.asDouble(colLongitude);
        const auto elevation = static_cast<std::int32_t>(nav.asInteger(colElevation));
        const auto frequency = static_cast<std::int32_t>(nav.asInteger(colFreqi));

        // What every record of the row shares.
        auto appendShared = [&] {
            navxp.append();
            navxp.setDouble(f.lat, latitude);
            navxp.setDouble(f.lon, longitude);
            navxp.setInteger(f.elev, elevation);
            navxp.setInteger(f.freq, frequency);
            navxp.setText(f.id, ident);
        };
        auto appendRecord = [&](std::string_view recordName) {
            appendShared();
            navxp.setText(f.name, recordName);
        };
        auto setRangeByUsage = [&] {
            if (const std::int32_t range = rangeByUsage(nav.asText(colUsage)); range != 0)
                navxp.setInteger(f.dist, range);
        };

        // typ, dist and flags are set only for the known kinds; an unknown kind leaves a
        // record without typ, which the navaid file does not show.
        switch (type) {
        case kVor:
        case kVortac:
        case kVorDme: {
            // A VOR takes the magnetic variation X-Plane's data gives the same station.
            appendRecord(navName + std::string(vorSuffix(type)));
            navxp.setInteger(f.typ, 3);
            setRangeByUsage();
            navxp.setDouble(f.flags, state.oldVors.nearest(ident, latitude, longitude).value_or(0.0));
            if (type == kVor) break;
            // A VOR-DME and a VORTAC (a VOR with a co-located TACAN, whose distance civil
            // receivers use) also give the record of their DME.
            appendRecord(navName + std::string(vorSuffix(type)) + " DME");
            navxp.setInteger(f.typ, 12);
            navxp.setInteger(f.dist, 195);
            navxp.setDouble(f.flags, 0.0);
            break;
        }
        case kTacan:
            // A civil receiver gets only the distance of a TACAN, never a radial: it is a DME.
            appendRecord(navName + " TACAN");
            navxp.setInteger(f.typ, 13);
            setRangeByUsage();
            navxp.setDouble(f.flags, 0.0);
            break;
        case kNdb:
            appendRecord(navName + " NDB");
            navxp.setInteger(f.typ, 2);
            navxp.setInteger(f.dist, 75);
            navxp.setDouble(f.flags, 0.0);
            break;
        case kDme:
            appendRecord(navName + " DME");
            navxp.setInteger(f.typ, 13);
            navxp.setInteger(f.dist, 195);
            navxp.setDouble(f.flags, 0.0);
            break;
        default:
            appendShared();
            break;
        }

        nav.next();
        progress.advance();
        progress.pumpMessages();
    }
}

}  // namespace kolmar::navdata
