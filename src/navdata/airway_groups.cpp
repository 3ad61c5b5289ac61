// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/airway_groups.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/parallel_work.h"

namespace kolmar::navdata {

namespace {

// The first stretch lets the caller's pending window messages run after about this many legs.
constexpr std::size_t kLegsBetweenPumps = 4096;

constexpr std::size_t kIdentKeyLength = 5;

constexpr std::uint8_t kLowBit = static_cast<std::uint8_t>(AirwayLevel::Low);
constexpr std::uint8_t kHighBit = static_cast<std::uint8_t>(AirwayLevel::High);

// The levels of a level code, compared exactly: a lower-case letter puts the leg on none.
std::uint8_t levelsOf(std::string_view code) {
    if (code == "L") return kLowBit;
    if (code == "H") return kHighBit;
    if (code == "B") return kLowBit | kHighBit;
    return 0;
}

// The columns of query `airway` the grouping reads, resolved once.
struct AirwayFields {
    explicit AirwayFields(const jet::Query& airway)
        : name(airway.fieldIndex("Airways.Ident")),
          level(airway.fieldIndex("Level")),
          ident1(airway.fieldIndex("Waypoints.Ident")),
          latitude1(airway.fieldIndex("Waypoints.Latitude")),
          longitude1(airway.fieldIndex("Waypoints.Longtitude")),
          ident2(airway.fieldIndex("Waypoints_1.Ident")),
          latitude2(airway.fieldIndex("Waypoints_1.Latitude")),
          longitude2(airway.fieldIndex("Waypoints_1.Longtitude")) {}
    int name, level, ident1, latitude1, longitude1, ident2, latitude2, longitude2;
};

// The two ends of a leg as the query gives them.
struct LegEnds {
    WaypointPlace a, b;
    bool operator==(const LegEnds&) const = default;
};

// The groups that begin among the rows `first` to `end` (a group runs on past `end` until the
// waypoint pair changes). Reads the rows by number, so that stretches of rows can be grouped
// side by side.
class LegGrouper {
public:
    LegGrouper(const jet::Query& airway, const AirwayFields& fields) : airway_(airway), f_(fields) {}

    // The waypoint pair of a row: the first ident directly followed by the second, compared exactly.
    std::string pairAt(std::size_t row) const {
        return airway_.textAt(row, f_.ident1) + airway_.textAt(row, f_.ident2);
    }

    // `pump`, when given, is called every few thousand legs.
    std::vector<AirwayGroup> group(std::size_t first, std::size_t end, const std::function<void()>* pump) const {
        std::vector<AirwayGroup> groups;
        std::size_t sincePump = 0;
        const std::size_t total = static_cast<std::size_t>(airway_.recordCount());
        std::size_t row = first;
        while (row < end) {
            const LegEnds opening = endsAt(row);
            const std::string pair = opening.a.ident + opening.b.ident;
            AirwayGroup group;
            group.segmentKey = identKey(opening.a.ident) + identKey(opening.b.ident);
            group.ends.push_back(orderedEnds(opening.a, opening.b));
            addLeg(group, row++, 0);
            for (; row < total; ++row) {
                LegEnds ends = endsAt(row);
                if (ends.a.ident.size() + ends.b.ident.size() != pair.size() ||
                    pair.compare(0, ends.a.ident.size(), ends.a.ident) != 0 ||
                    pair.compare(ends.a.ident.size(), std::string::npos, ends.b.ident) != 0)
                    break;
                addLeg(group, row, ends == opening ? 0 : endsIndex(group, std::move(ends)));
            }
            sincePump += group.legs.size();
            groups.push_back(std::move(group));
            if (pump && sincePump >= kLegsBetweenPumps) {
                (*pump)();
                sincePump = 0;
            }
        }
        return groups;
    }

private:
    LegEnds endsAt(std::size_t row) const {
        return {{airway_.textAt(row, f_.ident1), airway_.doubleAt(row, f_.latitude1), airway_.doubleAt(row, f_.longitude1)},
                {airway_.textAt(row, f_.ident2), airway_.doubleAt(row, f_.latitude2), airway_.doubleAt(row, f_.longitude2)}};
    }

    void addLeg(AirwayGroup& group, std::size_t row, std::uint32_t ends) const {
        group.legs.push_back({airway_.textAt(row, f_.name), levelsOf(airway_.textAt(row, f_.level)), ends});
    }

    // The place of a leg's ends among the group's, added when new.
    static std::uint32_t endsIndex(AirwayGroup& group, LegEnds leg) {
        SegmentEnds ends = orderedEnds(std::move(leg.a), std::move(leg.b));
        const auto found = std::find(group.ends.begin(), group.ends.end(), ends);
        if (found != group.ends.end()) return static_cast<std::uint32_t>(found - group.ends.begin());
        group.ends.push_back(std::move(ends));
        return static_cast<std::uint32_t>(group.ends.size() - 1);
    }

    const jet::Query& airway_;
    const AirwayFields& f_;
};

}  // namespace

std::size_t SegmentEndsHash::operator()(const SegmentEnds& ends) const noexcept {
    const WaypointPlaceHash hash;
    return hash(ends.first) * 31 + hash(ends.second);
}

std::string identKey(std::string_view ident) {
    std::string key(ident.substr(0, kIdentKeyLength));
    key.resize(kIdentKeyLength, ' ');
    return key;
}

SegmentEnds orderedEnds(WaypointPlace a, WaypointPlace b) {
    if (std::memcmp(identKey(a.ident).data(), identKey(b.ident).data(), kIdentKeyLength) > 0) std::swap(a, b);
    return {std::move(a), std::move(b)};
}

LevelBand levelBand(AirwayLevel level) { return level == AirwayLevel::Low ? LevelBand{55, 240} : LevelBand{240, 460}; }

std::optional<AirwaySegment> groupSegment(const AirwayGroup& group, AirwayLevel level) {
    std::vector<std::string> airways;
    for (const AirwayLeg& leg : group.legs)
        if (leg.on(level)) airways.push_back(leg.airway);
    if (airways.empty()) return std::nullopt;
    const LevelBand band = levelBand(level);
    return AirwaySegment{group.ends.front(), level, band.base, band.top, std::move(airways)};
}

std::vector<AirwayGroup> groupAirwayLegs(const jet::Query& airway, std::size_t stretches,
                                         const std::function<void()>& pump) {
    const AirwayFields fields(airway);
    const LegGrouper grouper(airway, fields);
    const std::size_t total = static_cast<std::size_t>(airway.recordCount());
    stretches = std::max<std::size_t>(stretches, 1);
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k < stretches; ++k) {
        std::size_t start = std::max(total * k / stretches, starts.empty() ? 0 : starts.back());
        while (start > 0 && start < total && grouper.pairAt(start) == grouper.pairAt(start - 1)) ++start;
        starts.push_back(start);
    }
    starts.push_back(total);
    std::vector<std::vector<AirwayGroup>> groups(stretches);
    platform::eachStretch(stretches, [&](std::size_t k) {
        groups[k] = grouper.group(starts[k], starts[k + 1], k == 0 && pump ? &pump : nullptr);
    });
    std::vector<AirwayGroup> all = std::move(groups[0]);
    std::size_t count = all.size();
    for (std::size_t k = 1; k < stretches; ++k) count += groups[k].size();
    all.reserve(count);
    for (std::size_t k = 1; k < stretches; ++k)
        all.insert(all.end(), std::make_move_iterator(groups[k].begin()), std::make_move_iterator(groups[k].end()));
    return all;
}

}  // namespace kolmar::navdata
