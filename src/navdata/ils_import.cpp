// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/ils_import.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "navdata/runway_records.h"
#include "navdata/table_fields.h"

namespace kolmar::navdata {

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

// The positions of one lookup table of the existing file (`iloc`, `igs`, `idme`), by runway
// key and ident; reading them moves no table.
class ExistingPositions {
public:
    struct Values {
        double lat, lon, extra;  // extra: the localizer's bearing, the DME's bias, else 0
        std::int32_t elev;
    };

    // `extraField` names the field of `extra`, or is empty for a table without one.
    ExistingPositions(WorkTable& table, std::string_view extraField) {
        const PositionFields f(table);
        const int extra = extraField.empty() ? -1 : table.fieldIndex(extraField);
        const WorkTable::Bookmark mark = table.bookmark();
        for (table.first(); !table.eof(); table.next())
            records_.add(table.asText(f.id), table.asText(f.ident),
                         Values{table.asDouble(f.lat), table.asDouble(f.lon), extra >= 0 ? table.asDouble(extra) : 0.0,
                                table.asInteger(f.elev)});
        table.gotoBookmark(mark);
    }

    const Values* lookUp(std::string_view runwayKey, std::string_view ident) const {
        return records_.find(runwayKey, ident);
    }

private:
    RunwayRecords<Values> records_;
};

}  // namespace

void importIls(ConversionState& state) {
    WorkTable& navxp = state.navxp;
    WorkTable& iloc = state.iloc;
    WorkTable& igs = state.igs;
    WorkTable& idme = state.idme;
    jet::Query& ilsq = state.db.ilsq;
    PassProgress& progress = state.progressPanel();

    // In a run navxp is open with the records of the earlier passes; a pass called on its
    // own opens it rather than append to a closed table.
    if (!navxp.active()) navxp.open();
    progress.showPass(kCaption, ilsq.recordCount());
    ilsq.first();
    if (ilsq.eof()) return;

    const NavxpFields f(navxp);

    ExistingPositions localizers(iloc, "hdg");
    ExistingPositions glideslopes(igs, {});
    ExistingPositions dmes(idme, "bias");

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

        // A part found in the existing file stands where the file has it, at the file's
        // elevation: a glideslope at its own place but at the ILS's elevation would put the
        // glide path above or below the runway.
        auto setPosition = [&](const ExistingPositions::Values* found) {
            navxp.setDouble(f.lat, found ? found->lat : latitude);
            navxp.setDouble(f.lon, found ? found->lon : longitude);
            if (found) navxp.setInteger(f.elev, found->elev);
        };

        // Localizer: position, elevation and bearing of the existing file's localizer of
        // the ILS (RunwayRecords tells which), else the database's.
        appendRecord(runwayName + " " + std::string(categoryText(category)));
        const ExistingPositions::Values* localizer = localizers.lookUp(key, ident);
        setPosition(localizer);
        navxp.setDouble(f.flags, localizer ? localizer->extra : heading);
        if (category >= 0 && category <= 3) {
            navxp.setInteger(f.typ, category == 0 ? 5 : 4);
            navxp.setInteger(f.dist, 27);
        }

        // Glideslope, for every category above 0, unless an ILS of category I to III has no
        // glide angle: a glideslope of 0 degrees would lie on the ground. Its figure always
        // goes with the database's heading, even when the localizer took its bearing from
        // the file.
        const double gsAngle = ilsq.asDouble(colGsAngle);
        const bool withoutGlideAngle = category >= 1 && category <= 3 && gsAngle == 0.0;
        if (category > 0 && !withoutGlideAngle) {
            appendRecord(runwayName + " GS");
            setPosition(glideslopes.lookUp(key, ident));
            navxp.setInteger(f.typ, 6);
            navxp.setInteger(f.dist, 20);
            const long double gsFlags =
                static_cast<long double>(heading) + 1000.0L * glideslopeFigure(gsAngle);
            navxp.setDouble(f.flags, static_cast<double>(gsFlags));
        }

        // ILS-DME: position, elevation and bias of the existing file's DME, else the
        // database's position.
        if (ilsq.asBoolean(colHasDme)) {
            appendRecord(runwayName + " DME-ILS");
            const ExistingPositions::Values* dme = dmes.lookUp(key, ident);
            setPosition(dme);
            navxp.setInteger(f.typ, 12);
            navxp.setInteger(f.dist, 18);
            navxp.setDouble(f.flags, dme ? dme->extra : 0.0);
        }

        ilsq.next();
        progress.advance();
        progress.pumpMessages();
    }
}

}  // namespace kolmar::navdata
