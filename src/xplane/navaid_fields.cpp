// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/navaid_fields.h"

#include <cmath>

namespace kolmar::xplane {

std::string_view kindWord(navdata::NavaidKind kind) {
    switch (kind) {
        case navdata::NavaidKind::Vor: return "VOR";
        case navdata::NavaidKind::Vortac: return "VORTAC";
        case navdata::NavaidKind::Tacan: return "TACAN";
        case navdata::NavaidKind::VorDme: return "VOR-DME";
        case navdata::NavaidKind::Ndb: return "NDB";
        case navdata::NavaidKind::Dme: return "DME";
        case navdata::NavaidKind::Other: break;
    }
    return {};
}

std::string_view localizerWord(std::int64_t category) {
    switch (category) {
        case 0: return "LOC";
        case 1: return "ILS-cat-I";
        case 2: return "ILS-cat-II";
        case 3: return "ILS-cat-III";
        default: return {};
    }
}

long double glideslopeHundredths(double angle) { return std::nearbyint(static_cast<long double>(angle) * 100.0L); }

double glideslopeValue(double angle, double course) {
    return static_cast<double>(static_cast<long double>(course) + 1000.0L * glideslopeHundredths(angle));
}

}  // namespace kolmar::xplane
