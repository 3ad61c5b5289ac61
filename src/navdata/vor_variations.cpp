// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/vor_variations.h"

#include "navdata/great_circle.h"

namespace kolmar::navdata {

void VorVariations::add(std::string_view ident, double lat, double lon, double variation) {
    byIdent_[std::string(ident)].push_back(Station{lat, lon, variation});
}

std::optional<double> VorVariations::nearest(std::string_view ident, double lat, double lon) const {
    const auto found = byIdent_.find(std::string(ident));
    if (found == byIdent_.end()) return std::nullopt;
    std::optional<double> variation;
    double nearestKm = kSameStationKm;
    for (const Station& station : found->second) {
        const double km = greatCircleKm(lat, lon, station.lat, station.lon);
        // Strictly nearer only: of two at the same distance the first in the file stays.
        if (km < nearestKm || (!variation && km <= nearestKm)) {
            nearestKm = km;
            variation = station.variation;
        }
    }
    return variation;
}

}  // namespace kolmar::navdata
