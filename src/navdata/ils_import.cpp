// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/ils_import.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "navdata/progress.h"
#include "navdata/runway_records.h"
#include "navdata/table_fields.h"

namespace kolmar::navdata {

namespace {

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

// The columns of query `ilsq` the import reads, resolved once.
struct IlsColumns {
    explicit IlsColumns(const jet::Query& ilsq)
        : icao(ilsq.fieldIndex("ICAO")), runway(ilsq.fieldIndex("Runways.Ident")),
          heading(ilsq.fieldIndex("TrueHeading")), category(ilsq.fieldIndex("Category")),
          ident(ilsq.fieldIndex("ILSes.Ident")), hasDme(ilsq.fieldIndex("HasDme")),
          gsAngle(ilsq.fieldIndex("GsAngle")), latitude(ilsq.fieldIndex("Latitude")),
          longitude(ilsq.fieldIndex("Longtitude")), elevation(ilsq.fieldIndex("elevation")),
          frequency(ilsq.fieldIndex("freqi")) {}
    int icao, runway, heading, category, ident, hasDme, gsAngle, latitude, longitude, elevation, frequency;
};

// The positions of the old file's parts of ILSes, by table.
struct OldIlsParts {
    explicit OldIlsParts(ConversionState& state)
        : localizers(state.iloc, "hdg"), glideslopes(state.igs, {}), dmes(state.idme, "bias") {}
    ExistingPositions localizers, glideslopes, dmes;
};

// What every part of one ILS of the query shares: its runway and its station in the database.
struct IlsOfRow {
    std::string airport, runway, key;
    Station station;
};

IlsOfRow ilsOfRow(const jet::Query& ilsq, const IlsColumns& c) {
    IlsOfRow ils{ilsq.asText(c.icao), ilsq.asText(c.runway), {}, {}};
    ils.key = ils.airport + ils.runway;
    ils.station = Station{ilsq.asDouble(c.latitude), ilsq.asDouble(c.longitude),
                          static_cast<std::int32_t>(ilsq.asInteger(c.elevation)),
                          static_cast<std::int32_t>(ilsq.asInteger(c.frequency)), ilsq.asText(c.ident)};
    return ils;
}

// A part found in the old file stands where the file has it, at the file's elevation: a
// glideslope at its own place but at the ILS's elevation would put the glide path above or
// below the runway.
Station stationOf(const IlsOfRow& ils, const ExistingPositions::Values* found) {
    Station station = ils.station;
    if (!found) return station;
    station.latitude = found->lat;
    station.longitude = found->lon;
    station.elevation = found->elev;
    return station;
}

// The parts of the ILS of the row the query stands on. The localizer takes position,
// elevation and bearing of the old file's localizer of the ILS (RunwayRecords tells which),
// else the database's. A glideslope comes with every category above 0, unless an ILS of
// category I to III has no glide angle: a glideslope of 0 degrees would lie on the ground; its
// course is always the database's heading, even when the localizer took its bearing from the
// file. The ILS DME takes position, elevation and bias of the old file's DME, else the
// database's position.
void addIlsParts(NavaidRecords& navxp, const jet::Query& ilsq, const IlsColumns& c, const OldIlsParts& old) {
    const IlsOfRow ils = ilsOfRow(ilsq, c);
    const double heading = ilsq.asDouble(c.heading);
    const std::int64_t category = ilsq.asInteger(c.category);

    const ExistingPositions::Values* localizer = old.localizers.lookUp(ils.key, ils.station.ident);
    navxp.add(Localizer{stationOf(ils, localizer), ils.airport, ils.runway, category,
                        localizer ? localizer->extra : heading});

    const double gsAngle = ilsq.asDouble(c.gsAngle);
    const bool withoutGlideAngle = category >= 1 && category <= 3 && gsAngle == 0.0;
    if (category > 0 && !withoutGlideAngle)
        navxp.add(Glideslope{stationOf(ils, old.glideslopes.lookUp(ils.key, ils.station.ident)), ils.airport,
                             ils.runway, gsAngle, heading});

    if (ilsq.asBoolean(c.hasDme)) {
        const ExistingPositions::Values* dme = old.dmes.lookUp(ils.key, ils.station.ident);
        navxp.add(IlsDme{stationOf(ils, dme), ils.airport, ils.runway, dme ? dme->extra : 0.0});
    }
}

}  // namespace

void importIls(ConversionState& state) {
    jet::Query& ilsq = state.db.ilsq;
    PassProgress& progress = state.progressPanel();
    progress.showPass(kIlsCaption, ilsq.recordCount());
    ilsq.first();
    if (ilsq.eof()) return;

    const OldIlsParts old(state);
    const IlsColumns columns(ilsq);
    while (!ilsq.eof()) {
        addIlsParts(state.navxp, ilsq, columns, old);
        ilsq.next();
        progress.advance();
        progress.pumpMessages();
    }
}

}  // namespace kolmar::navdata
