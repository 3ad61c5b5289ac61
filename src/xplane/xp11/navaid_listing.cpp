// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xp11/navaid_listing.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "navdata/navaid_row.h"
#include "navdata/work_table.h"
#include "xplane/navaid_fields.h"
#include "xplane/xp11/output_layout.h"

namespace kolmar::xp11 {

namespace {

using navdata::NavaidKind;

// An ident is listed as the working tables have always held it, in at most 8 characters (the
// database's are at most 5).
constexpr std::size_t kIdentWidth = 8;

// Makes the rows of each record, in the records' order.
class Lister {
public:
    explicit Lister(std::vector<ListedRow>& rows) : rows_(rows) {}

    void operator()(const navdata::Navaid& navaid) {
        if (navaid.kind == NavaidKind::Other) return;
        const std::string name = navaid.name + " " + std::string(xplane::kindWord(navaid.kind));
        const navdata::Station& at = navaid.station;
        const int range = navaid.range.value_or(0);
        switch (navaid.kind) {
            case NavaidKind::Vor:
            case NavaidKind::Vortac:
            case NavaidKind::VorDme: add(at, 3, name, 3, range, navaid.variation); break;
            // A TACAN is a row 3 navaid, whose figure is the station's slaved variation as a
            // VOR's is; it is listed after the VORs, among the DMEs of the classic file.
            case NavaidKind::Tacan: add(at, 13, name, 3, range, navaid.variation); break;
            case NavaidKind::Ndb: add(at, 2, name, 2, range, 0.0); break;
            case NavaidKind::Dme: add(at, 13, name, 13, range, 0.0); break;
            case NavaidKind::Other: break;
        }
        if (navaid.kind == NavaidKind::VorDme || navaid.kind == NavaidKind::Vortac)
            add(at, 12, name + " " + std::string(xplane::kDmeWord), 12, 195, 0.0);
    }

    void operator()(const navdata::Localizer& localizer) {
        if (localizer.category < 0 || localizer.category > 3) return;
        const int code = localizer.category == 0 ? 5 : 4;
        ilsPart(localizer, code, xplane::localizerWord(localizer.category), 27, localizer.bearing);
    }

    // The figure is the glide angle x 100 000 + the true bearing, which may have come as 360
    // or more.
    void operator()(const navdata::Glideslope& glideslope) {
        const long double hundredths = xplane::glideslopeHundredths(glideslope.angle);
        const double angle = static_cast<double>(hundredths) * 1000;
        const double value = xplane::glideslopeValue(glideslope.angle, glideslope.course);
        ilsPart(glideslope, 6, xplane::kGlideslopeWord, 20, angle + std::fmod(value - angle, 360.0));
    }

    void operator()(const navdata::IlsDme& dme) { ilsPart(dme, 12, navdata::kIlsDmeWord, 18, dme.bias); }

    // The markers of the run in these layouts are rows carried over from the old file.
    void operator()(const navdata::Marker&) {}

private:
    ListedRow& add(const navdata::Station& station, int order, std::string listName, int code, int range,
                   double figure) {
        ListedRow& row = rows_.emplace_back();
        row.order = order;
        row.listName = std::move(listName);
        if (row.listName.size() > static_cast<std::size_t>(kNameWidth)) row.listName.resize(kNameWidth);
        navdata::NavaidRow& v = row.values;
        v.code = code;
        v.latitude = station.latitude;
        v.longitude = station.longitude;
        v.elevation = station.elevation;
        v.frequency = station.frequency;
        v.range = range;
        v.figure = figure;
        v.ident = station.ident.substr(0, kIdentWidth);
        v.name = row.listName;
        return row;
    }

    // A part of an ILS is listed by its airport, runway and kind ("EDDC 04 ILS-cat-II") and
    // named by its kind.
    template <class Part>
    void ilsPart(const Part& part, int code, std::string_view kind, int range, double figure) {
        ListedRow& row =
            add(part.station, code, part.airport + " " + part.runway + " " + std::string(kind), code, range, figure);
        row.ilsPart = true;
        row.values.airport = part.airport;
        row.values.runway = part.runway;
        row.values.name = std::string(kind);
    }

    std::vector<ListedRow>& rows_;
};

// The rows in the file's order: a working table sorts them by the classic row code and name
// as it sorts every list of the program by name.
std::vector<ListedRow> inOrder(std::vector<ListedRow> rows) {
    navdata::WorkTable order("order", {{"typ", navdata::FieldKind::Integer},
                                       {"name", navdata::FieldKind::Text, kNameWidth},
                                       {"index", navdata::FieldKind::Integer}});
    order.open();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        order.append();
        order.setInteger(0, rows[i].order);
        order.setText(1, rows[i].listName);
        order.setInteger(2, static_cast<std::int32_t>(i));
    }
    order.sort("typ;name");
    std::vector<ListedRow> sorted;
    sorted.reserve(rows.size());
    for (order.first(); !order.eof(); order.next()) sorted.push_back(std::move(rows[order.asInteger(2)]));
    // Then by the row code the file writes, which moves the TACANs, after the VORs.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ListedRow& a, const ListedRow& b) { return a.values.code < b.values.code; });
    return sorted;
}

}  // namespace

std::vector<ListedRow> listedRows(const navdata::NavaidRecords& records) {
    std::vector<ListedRow> rows;
    rows.reserve(records.size() + records.size() / 4);
    Lister lister(rows);
    for (const navdata::NavaidRecord& record : records) std::visit(lister, record);
    return inOrder(std::move(rows));
}

}  // namespace kolmar::xp11
