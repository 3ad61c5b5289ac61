#include "navaids/ils_import.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "navaids/pass_progress.h"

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

    const int typ = navxp.fieldIndex("typ");
    const int lat = navxp.fieldIndex("lat");
    const int lon = navxp.fieldIndex("lon");
    const int elev = navxp.fieldIndex("elev");
    const int freq = navxp.fieldIndex("freq");
    const int dist = navxp.fieldIndex("dist");
    const int flags = navxp.fieldIndex("flags");
    const int id = navxp.fieldIndex("id");
    const int name = navxp.fieldIndex("name");

    const int ilocId = iloc.fieldIndex("id");
    const int ilocLat = iloc.fieldIndex("lat");
    const int ilocLon = iloc.fieldIndex("lon");
    const int ilocHdg = iloc.fieldIndex("hdg");
    const int igsId = igs.fieldIndex("id");
    const int igsLat = igs.fieldIndex("lat");
    const int igsLon = igs.fieldIndex("lon");
    const int idmeId = idme.fieldIndex("id");
    const int idmeLat = idme.fieldIndex("lat");
    const int idmeLon = idme.fieldIndex("lon");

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
            navxp.setText(name, recordName);
            navxp.setText(id, ident);
            navxp.setInteger(elev, elevation);
            navxp.setInteger(freq, frequency);
        };

        // Localizer: position and bearing of the existing file's first localizer of the
        // runway, else the database's.
        appendRecord(runwayName + " " + std::string(categoryText(category)));
        iloc.first();
        if (iloc.locate(ilocId, key)) {
            navxp.setDouble(lat, iloc.asDouble(ilocLat));
            navxp.setDouble(lon, iloc.asDouble(ilocLon));
            navxp.setDouble(flags, iloc.asDouble(ilocHdg));
        } else {
            navxp.setDouble(lat, latitude);
            navxp.setDouble(lon, longitude);
            navxp.setDouble(flags, heading);
        }
        if (category >= 0 && category <= 3) {
            navxp.setInteger(typ, category == 0 ? 5 : 4);
            navxp.setInteger(dist, 27);
        }
        navxp.post();

        // Glideslope, for every category above 0. Its figure always goes with the
        // database's heading, even when the localizer took its bearing from the file.
        if (category > 0) {
            appendRecord(runwayName + " GS");
            if (igs.locate(igsId, key)) {
                navxp.setDouble(lat, igs.asDouble(igsLat));
                navxp.setDouble(lon, igs.asDouble(igsLon));
            } else {
                navxp.setDouble(lat, latitude);
                navxp.setDouble(lon, longitude);
            }
            navxp.setInteger(typ, 6);
            navxp.setInteger(dist, 20);
            const long double gsFlags = static_cast<long double>(heading) +
                                        1000.0L * glideslopeFigure(ilsq.asDouble(colGsAngle));
            navxp.setDouble(flags, static_cast<double>(gsFlags));
            navxp.post();
        }

        if (ilsq.asBoolean(colHasDme)) {
            appendRecord(runwayName + " DME-ILS");
            if (idme.locate(idmeId, key)) {
                navxp.setDouble(lat, idme.asDouble(idmeLat));
                navxp.setDouble(lon, idme.asDouble(idmeLon));
            } else {
                navxp.setDouble(lat, latitude);
                navxp.setDouble(lon, longitude);
            }
            navxp.setInteger(typ, 12);
            navxp.setInteger(dist, 18);
            navxp.setDouble(flags, 0.0);
            navxp.post();
        }

        ilsq.next();
        progress.advance();
        progress.pumpMessages();
    }
}

}  // namespace kolmar::navaids
