// SPDX-License-Identifier: GPL-3.0-or-later
#include "navaids/ils_import.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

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

// A lookup table of the existing file's positions (`iloc`, `igs`, `idme`). A record of the
// runway key with the ILS's own ident wins: where the file has two localizers for one runway
// end (an ILS and an LDA, say), each ILS of the database finds its own; the first record of
// each pair counts, and finding it moves no table. Without one, the runway's record is
// located from where the table stands.
class ExistingPositions {
public:
    struct Values {
        double lat, lon, extra;  // extra: the localizer's bearing, the DME's bias, else 0
    };

    // `extraField` names the field of `extra`, or is empty for a table without one.
    ExistingPositions(data::WorkTable& table, std::string_view extraField)
        : table_(table), f_(table), extra_(extraField.empty() ? -1 : table.fieldIndex(extraField)) {
        const data::WorkTable::Bookmark mark = table_.bookmark();
        for (table_.first(); !table_.eof(); table_.next())
            byIdent_.try_emplace(keyOf(table_.asText(f_.id), table_.asText(f_.ident)), current());
        table_.gotoBookmark(mark);
    }

    std::optional<Values> lookUp(std::string_view runwayKey, std::string_view ident) {
        if (const auto found = byIdent_.find(keyOf(runwayKey, ident)); found != byIdent_.end()) return found->second;
        if (!table_.locate(f_.id, runwayKey)) return std::nullopt;
        return current();
    }

private:
    Values current() const {
        return Values{table_.asDouble(f_.lat), table_.asDouble(f_.lon), extra_ >= 0 ? table_.asDouble(extra_) : 0.0};
    }
    // A line end never occurs in a runway key or an ident read from a line.
    static std::string keyOf(std::string_view runwayKey, std::string_view ident) {
        std::string key(runwayKey);
        key += '\n';
        key += ident;
        return key;
    }

    data::WorkTable& table_;
    const PositionFields f_;
    const int extra_;
    std::unordered_map<std::string, Values> byIdent_;
};

}  // namespace

void importIls(data::ConversionState& state) {
    data::WorkTable& navxp = state.navxp;
    data::WorkTable& iloc = state.iloc;
    data::WorkTable& igs = state.igs;
    data::WorkTable& idme = state.idme;
    jet::Query& ilsq = state.db.ilsq;
    data::PassProgress& progress = state.progressPanel();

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

        auto setPosition = [&](const std::optional<ExistingPositions::Values>& found) {
            navxp.setDouble(f.lat, found ? found->lat : latitude);
            navxp.setDouble(f.lon, found ? found->lon : longitude);
        };

        // Localizer: position and bearing of the existing file's localizer (of the runway,
        // the first one when none has the ILS's ident), else the database's.
        appendRecord(runwayName + " " + std::string(categoryText(category)));
        iloc.first();
        const auto localizer = localizers.lookUp(key, ident);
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

        // ILS-DME: position and bias of the existing file's DME, else the database's position.
        if (ilsq.asBoolean(colHasDme)) {
            appendRecord(runwayName + " DME-ILS");
            const auto dme = dmes.lookUp(key, ident);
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

}  // namespace kolmar::navaids
