// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The slaved magnetic variation of every VOR of the navaid file being replaced, by ident and
// position. A VOR of the database has no variation of its own; it takes the one X-Plane's
// data gives the same station, so that its radials point where the simulator expects them.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kolmar::navdata {

class VorVariations {
public:
    // A VOR of the old file farther away than this is another station of the same ident.
    static constexpr double kSameStationKm = 10.0;

    void clear() { byIdent_.clear(); }
    void add(std::string_view ident, double lat, double lon, double variation);

    // The variation of the VOR with exactly this ident nearest to the position, when one lies
    // within kSameStationKm; of two at the same distance, the one added first.
    std::optional<double> nearest(std::string_view ident, double lat, double lon) const;

    bool empty() const { return byIdent_.empty(); }

private:
    struct Station {
        double lat, lon, variation;
    };
    std::unordered_map<std::string, std::vector<Station>> byIdent_;
};

}  // namespace kolmar::navdata
