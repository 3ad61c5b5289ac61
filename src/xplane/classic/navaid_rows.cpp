// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/classic/navaid_rows.h"

#include <string>
#include <string_view>

#include "navdata/navaid_row.h"
#include "xplane/navaid_fields.h"

namespace kolmar::classic {

namespace {

constexpr int kNameWidth = 40;

using navdata::NavaidKind;

// Fills the rows of the table, field by field; fields not set stay unset.
class RowMaker {
public:
    explicit RowMaker(navdata::WorkTable& rows)
        : rows_(rows), typ_(rows.fieldIndex("typ")), lat_(rows.fieldIndex("lat")), lon_(rows.fieldIndex("lon")),
          elev_(rows.fieldIndex("elev")), freq_(rows.fieldIndex("freq")), dist_(rows.fieldIndex("dist")),
          flags_(rows.fieldIndex("flags")), id_(rows.fieldIndex("id")), name_(rows.fieldIndex("name")) {}

    void operator()(const navdata::Navaid& navaid) {
        if (navaid.kind == NavaidKind::Other) return startStation(navaid.station);
        const std::string name = navaid.name + " " + std::string(xplane::kindWord(navaid.kind));
        start(navaid.station, name);
        switch (navaid.kind) {
            case NavaidKind::Vor:
            case NavaidKind::Vortac:
            case NavaidKind::VorDme: code(3, navaid.range, navaid.variation); break;
            // A civil receiver gets only the distance of a TACAN, never a radial: it is a DME.
            case NavaidKind::Tacan:
            case NavaidKind::Dme: code(13, navaid.range, 0.0); break;
            case NavaidKind::Ndb: code(2, navaid.range, 0.0); break;
            case NavaidKind::Other: break;
        }
        // A VOR-DME and a VORTAC (a VOR with a co-located TACAN, whose distance civil
        // receivers use) also give the row of their DME.
        if (navaid.kind == NavaidKind::VorDme || navaid.kind == NavaidKind::Vortac) {
            start(navaid.station, name + " " + std::string(xplane::kDmeWord));
            code(12, 195, 0.0);
        }
    }

    void operator()(const navdata::Localizer& localizer) {
        start(localizer.station, runwayName(localizer) + " " + std::string(xplane::localizerWord(localizer.category)));
        flags(localizer.bearing);
        if (localizer.category >= 0 && localizer.category <= 3)
            code(localizer.category == 0 ? 5 : 4, 27, localizer.bearing);
    }

    void operator()(const navdata::Glideslope& glideslope) {
        start(glideslope.station, runwayName(glideslope) + " " + std::string(xplane::kGlideslopeWord));
        code(6, 20, xplane::glideslopeValue(glideslope.angle, glideslope.course));
    }

    void operator()(const navdata::IlsDme& dme) {
        start(dme.station, runwayName(dme) + " " + std::string(navdata::kIlsDmeWord));
        code(12, 18, dme.bias);
    }

    void operator()(const navdata::Marker& marker) {
        start(marker.station, marker.name);
        code(marker.code, marker.range, marker.bearing);
    }

private:
    // A new row with the station's fields and, when given, a name.
    void start(const navdata::Station& station, std::string_view name) {
        startStation(station);
        rows_.setText(name_, name);
    }
    void startStation(const navdata::Station& station) {
        rows_.append();
        rows_.setDouble(lat_, station.latitude);
        rows_.setDouble(lon_, station.longitude);
        rows_.setInteger(elev_, station.elevation);
        rows_.setInteger(freq_, station.frequency);
        rows_.setText(id_, station.ident);
    }
    void code(std::int32_t typ, std::optional<std::int32_t> dist, double flags) {
        rows_.setInteger(typ_, typ);
        if (dist) rows_.setInteger(dist_, *dist);
        rows_.setDouble(flags_, flags);
    }
    void flags(double value) { rows_.setDouble(flags_, value); }

    // A part of an ILS is named by its airport and runway ("EDDC 04 ILS-cat-II").
    template <class Part>
    static std::string runwayName(const Part& part) {
        return part.airport + " " + part.runway;
    }

    navdata::WorkTable& rows_;
    int typ_, lat_, lon_, elev_, freq_, dist_, flags_, id_, name_;
};

}  // namespace

navdata::WorkTable navaidRowTable(const navdata::NavaidRecords& records) {
    navdata::WorkTable rows = navdata::makeNavxpTable(kNameWidth);
    rows.open();
    RowMaker maker(rows);
    for (const navdata::NavaidRecord& record : records) std::visit(maker, record);
    return rows;
}

}  // namespace kolmar::classic
