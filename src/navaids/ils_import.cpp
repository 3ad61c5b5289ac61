#include "navaids/ils_import.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "navaids/pass_progress.h"
#include "navaids/table_fields.h"

namespace kolmar::navaids {

namespace {

// Gauge caption, ANSI (Windows-1250): "Přenos ILS" ("ř" is byte F8).
constexpr std::string_view kCaption = "P\xF8" "enos ILS";

// The last word of a localizer's name, by the ILS category; categories outside 0 to 3 have
// none (the name then ends with the blank) and give a localizer without row code.
std::string_view categoryText(std::int64_t category) {
    switch (category) {
    case 0: return "LOC";
    case 1: return "ILS-cat-I";
    case 2: return "ILS-cat-II";
    case 3: return "ILS-cat-III";
    default: return {};
    }
}

// The glideslope figure: the angle times 100, formed in extended precision and rounded to
// the nearest whole number, halves to the even one (3.125 gives 312, 3.375 gives 338).
long double glideslopeFigure(double gsAngle) {
    return std::nearbyint(static_cast<long double>(gsAngle) * 100.0L);
}

}  // namespace

void importIls(data::ConversionState& state) {
    data::WorkTable& navxp = state.navxp;
    data::WorkTable& iloc = state.iloc;
    data::WorkTable& igs = state.igs;
    data::WorkTable& idme = state.idme;
    jet::Query& ilsq = state.db.ilsq;
    data::PassProgress& progress = progressOf(state);

    // In a run navxp is open with the records of the earlier passes; a pass called on its
    // own opens it rather than append to a closed table.
    if (!navxp.active()) navxp.open();
    progress.showPass(kCaption, ilsq.recordCount());
    ilsq.first();
    if (ilsq.eof()) return;

    const NavxpFields f(navxp);

    const PositionFields ilocFields(iloc);
    const int ilocHdg = iloc.fieldIndex("hdg");
    const PositionFields igsFields(igs);
    const PositionFields idmeFields(idme);

    const int colIcao = ilsq.fieldIndex("ICAO");
    const int colRunway = ilsq.fieldIndex("Runways.Ident");
    const int colHeading = ilsq.fieldIndex("TrueHeading");
    const int colCategory = ilsq.fieldIndex("Category");
    const int colIdent = ilsq.fieldIndex("ILSes.Ident");
    const int colHasDme = ilsq.fieldIndex("HasDme");
    const int colGsAngle = ilsq.fieldIndex("GsAngle");
    const int colLatitude = ilsq.fieldIndex("Latitude");
    const int colLongitude = ilsq.fieldIndex("Longtitude");
    const int colElevation = ilsq.fieldIndex("elevation");
    const int colFreqi = ilsq.fieldIndex("freqi");

    while (!ilsq.eof()) {
        const std::string icao = ilsq.asText(colIcao);
        const std::string runway = ilsq.asText(colRunway);
        const double heading = ilsq.asDouble(colHeading);
        const std::int64_t category = ilsq.asInteger(colCategory);
        const std::string ident = ilsq.asText(colIdent);
        const double latitude = ilsq.asDouble(colLatitude);
        const double longitude = ilsq.asDouble(colLongitude);
        const auto elevation = static_cast<std::int32_t>(ilsq.asInteger(colElevation));
        const auto frequency = static_cast<std::int32_t>(ilsq.asInteger(colFreqi));
        const std::string runwayName = icao + " " + runway;
        const std::string key = icao + runway;

        // What every record of the ILS shares.
        auto appendRecord = [&](std::string_view recordName) {
            navxp.append();
            navxp.setText(f.name, recordName);
            navxp.setText(f.id, ident);
            navxp.setInteger(f.elev, elevation);
            navxp.setInteger(f.freq, frequency);
        };

        // The position of the existing file's record of the runway, searched from where the
        // lookup table stands, else the database's.
        auto takePosition = [&](data::WorkTable& table, const PositionFields& p) {
            const bool found = table.locate(p.id, key);
            navxp.setDouble(f.lat, found ? table.asDouble(p.lat) : latitude);
            navxp.setDouble(f.lon, found ? table.asDouble(p.lon) : longitude);
        };

        // Localizer: position and bearing of the existing file's first localizer of the
        // runway, else the database's.
        appendRecord(runwayName + " " + std::string(categoryText(category)));
        iloc.first();
        if (iloc.locate(ilocFields.id, key)) {
            navxp.setDouble(f.lat, iloc.asDouble(ilocFields.lat));
            navxp.setDouble(f.lon, iloc.asDouble(ilocFields.lon));
            navxp.setDouble(f.flags, iloc.asDouble(ilocHdg));
        } else {
            navxp.setDouble(f.lat, latitude);
            navxp.setDouble(f.lon, longitude);
            navxp.setDouble(f.flags, heading);
        }
        if (category >= 0 && category <= 3) {
            navxp.setInteger(f.typ, category == 0 ? 5 : 4);
            navxp.setInteger(f.dist, 27);
        }
        navxp.post();

        // Glideslope, for every category above 0. Its figure always goes with the
        // database's heading, even when the localizer took its bearing from the file.
        if (category > 0) {
            appendRecord(runwayName + " GS");
            takePosition(igs, igsFields);
            navxp.setInteger(f.typ, 6);
            navxp.setInteger(f.dist, 20);
            const long double gsFlags = static_cast<long double>(heading) +
                                        1000.0L * glideslopeFigure(ilsq.asDouble(colGsAngle));
            navxp.setDouble(f.flags, static_cast<double>(gsFlags));
            navxp.post();
        }

        if (ilsq.asBoolean(colHasDme)) {
            appendRecord(runwayName + " DME-ILS");
            takePosition(idme, idmeFields);
            navxp.setInteger(f.typ, 12);
            navxp.setInteger(f.dist, 18);
            navxp.setDouble(f.flags, 0.0);
            navxp.post();
        }

        ilsq.next();
        progress.advance();
        progress.pumpMessages();
    }
}

}  // namespace kolmar::navaids
