// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xp11/navaid_listing.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "navdata/work_table.h"
#include "xplane/navaid_figures.h"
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
        switch (navaid.kind) {
            case NavaidKind::Vor: vor(navaid, 3, " VOR"); break;
            case NavaidKind::Vortac:
                vor(navaid, 3, " VORTAC");
                dmeOfVor(navaid, " VORTAC DME");
                break;
            case NavaidKind::VorDme:
                vor(navaid, 3, " VOR-DME");
                dmeOfVor(navaid, " VOR-DME DME");
                break;
            // A TACAN is a row 3 navaid, whose figure is the station's slaved variation as a
            // VOR's is; it keeps its place after the VORs.
            case NavaidKind::Tacan: vor(navaid, 13, " TACAN"); break;
            case NavaidKind::Ndb: add(navaid.station, 2, navaid.name + " NDB", 2, navaid.range.value_or(0), 0.0); break;
            case NavaidKind::Dme: add(navaid.station, 13, navaid.name + " DME", 13, navaid.range.value_or(0), 0.0); break;
            case NavaidKind::Other: break;
        }
    }

    void operator()(const navdata::Localizer& localizer) {
        if (localizer.category < 0 || localizer.category > 3) return;
        const int code = localizer.category == 0 ? 5 : 4;
        ilsPart(localizer, code, categoryText(localizer.category), 27, localizer.bearing);
    }

    // The figure is the glide angle x 100 000 + the true bearing, which may have come as 360
    // or more.
    void operator()(const navdata::Glideslope& glideslope) {
        const long double hundredths = xplane::glideslopeHundredths(glideslope.angle);
        const double angle = static_cast<double>(hundredths) * 1000;
        const double value = xplane::glideslopeValue(glideslope.angle, glideslope.course);
        ilsPart(glideslope, 6, "GS", 20, angle + std::fmod(value - angle, 360.0));
    }

    void operator()(const navdata::IlsDme& dme) { ilsPart(dme, 12, "DME-ILS", 18, dme.bias); }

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

    void vor(const navdata::Navaid& navaid, int order, std::string_view kind) {
        add(navaid.station, order, navaid.name + std::string(kind), 3, navaid.range.value_or(0), navaid.variation);
    }
    void dmeOfVor(const navdata::Navaid& navaid, std::string_view kind) {
        add(navaid.station, 12, navaid.name + std::string(kind), 12, 195, 0.0);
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

    static std::string_view categoryText(std::int64_t category) {
        switch (category) {
            case 0: return "LOC";
            case 1: return "ILS-cat-I";
            case 2: return "ILS-cat-II";
            default: return "ILS-cat-III";
        }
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
