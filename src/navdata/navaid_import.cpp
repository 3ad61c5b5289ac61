// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/navaid_import.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "navdata/progress.h"

namespace kolmar::navdata {

namespace {

// The kind of navaid of column `Type`.
NavaidKind kindOfType(std::int64_t type) {
    switch (type) {
        case 1: return NavaidKind::Vor;
        case 2: return NavaidKind::Vortac;
        case 3: return NavaidKind::Tacan;
        case 4: return NavaidKind::VorDme;
        case 5: return NavaidKind::Ndb;
        case 9: return NavaidKind::Dme;
        default: return NavaidKind::Other;
    }
}

// Range of the VOR kinds (TACANs among them) by their one-letter usage code; none for another code.
std::optional<std::int32_t> rangeByUsage(std::string_view usage) {
    if (usage == "H") return 25;
    if (usage == "T") return 60;
    if (usage == "B") return 195;
    return std::nullopt;
}

// The columns of table Navaids the import reads, resolved once.
struct NavColumns {
    explicit NavColumns(const jet::Table& nav)
        : ident(nav.fieldIndex("Ident")), type(nav.fieldIndex("Type")), name(nav.fieldIndex("Name")),
          usage(nav.fieldIndex("Usage")), latitude(nav.fieldIndex("Latitude")),
          longitude(nav.fieldIndex("Longtitude")), elevation(nav.fieldIndex("Elevation")),
          frequency(nav.fieldIndex("freqi")) {}
    int ident, type, name, usage, latitude, longitude, elevation, frequency;
};

// The navaid of the row the table stands on. A VOR of any kind takes the magnetic variation
// X-Plane's data gives the same station; an NDB has the range of a high-power one, a DME the
// greatest.
Navaid navaidOfRow(const jet::Table& nav, const NavColumns& c, const VorVariations& oldVors) {
    Navaid navaid;
    navaid.kind = kindOfType(nav.asInteger(c.type));
    navaid.station = Station{nav.asDouble(c.latitude), nav.asDouble(c.longitude),
                             static_cast<std::int32_t>(nav.asInteger(c.elevation)),
                             static_cast<std::int32_t>(nav.asInteger(c.frequency)), nav.asText(c.ident)};
    navaid.name = nav.asText(c.name);
    switch (navaid.kind) {
        case NavaidKind::Vor:
        case NavaidKind::Vortac:
        case NavaidKind::VorDme:
        case NavaidKind::Tacan:
            navaid.range = rangeByUsage(nav.asText(c.usage));
            navaid.variation =
                oldVors.nearest(navaid.station.ident, navaid.station.latitude, navaid.station.longitude).value_or(0.0);
            break;
        case NavaidKind::Ndb: navaid.range = 75; break;
        case NavaidKind::Dme: navaid.range = 195; break;
        case NavaidKind::Other: break;
    }
    return navaid;
}

}  // namespace

void importNavaids(ConversionState& state) {
    jet::Table& nav = state.db.Nav;
    PassProgress& progress = state.progressPanel();
    progress.showPass(kNavaidsCaption, nav.recordCount());
    if (nav.eof()) return;

    // Every row from the one the table stands on (the first, in a run) to the last.
    const NavColumns columns(nav);
    while (!nav.eof()) {
        state.navxp.add(navaidOfRow(nav, columns, state.oldVors));
        nav.next();
        progress.advance();
        progress.pumpMessages();
    }
}

}  // namespace kolmar::navdata
