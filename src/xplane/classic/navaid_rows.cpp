// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/classic/navaid_rows.h"

#include <string>
#include <string_view>

#include "xplane/navaid_figures.h"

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

    void operator()(const navdata::Navaid& navaid) {
        const navdata::Station& at = navaid.station;
        switch (navaid.kind) {
            case NavaidKind::Vor: vor(navaid, " VOR"); break;
            case NavaidKind::Vortac:
                vor(navaid, " VORTAC");
                dmeOfVor(navaid, " VORTAC DME");
                break;
            case NavaidKind::VorDme:
                vor(navaid, " VOR-DME");
                dmeOfVor(navaid, " VOR-DME DME");
                break;
            // A civil receiver gets only the distance of a TACAN, never a radial: it is a DME.
            case NavaidKind::Tacan:
                start(at, navaid.name + " TACAN");
                code(13, navaid.range, 0.0);
                break;
            case NavaidKind::Ndb:
                start(at, navaid.name + " NDB");
                code(2, navaid.range, 0.0);
                break;
            case NavaidKind::Dme:
                start(at, navaid.name + " DME");
                code(13, navaid.range, 0.0);
                break;
            case NavaidKind::Other: startStation(at); break;
        }
    }

    void operator()(const navdata::Localizer& localizer) {
        start(localizer.station, runwayName(localizer) + " " + std::string(categoryText(localizer.category)));
        flags(localizer.bearing);
        if (localizer.category >= 0 && localizer.category <= 3)
            code(localizer.category == 0 ? 5 : 4, 27, localizer.bearing);
    }

    void operator()(const navdata::Glideslope& glideslope) {
        start(glideslope.station, runwayName(glideslope) + " GS");
        code(6, 20, xplane::glideslopeValue(glideslope.angle, glideslope.course));
    }

    void operator()(const navdata::IlsDme& dme) {
        start(dme.station, runwayName(dme) + " DME-ILS");
        code(12, 18, dme.bias);
    }

    void operator()(const navdata::Marker& marker) {
        start(marker.station, marker.name);
        code(marker.code, marker.range, marker.bearing);
    }

private:
    // The row of a VOR of any kind: its slaved variation as the figure.
    void vor(const navdata::Navaid& navaid, std::string_view kind) {
        start(navaid.station, navaid.name + std::string(kind));
        code(3, navaid.range, navaid.variation);
    }
    // The row of the DME of a VOR-DME or a VORTAC (a VOR with a co-located TACAN, whose
    // distance civil receivers use).
    void dmeOfVor(const navdata::Navaid& navaid, std::string_view kind) {
        start(navaid.station, navaid.name + std::string(kind));
        code(12, 195, 0.0);
    }

    // A part of an ILS is named by its airport and runway ("EDDC 04 ILS-cat-II").
    template <class Part>
    static std::string runwayName(const Part& part) {
        return part.airport + " " + part.runway;
    }

    // The last word of a localizer's name, by the ILS category; categories outside 0 to 3
    // have none (the name then ends with the blank).
    static std::string_view categoryText(std::int64_t category) {
        switch (category) {
            case 0: return "LOC";
            case 1: return "ILS-cat-I";
            case 2: return "ILS-cat-II";
            case 3: return "ILS-cat-III";
            default: return {};
        }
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
