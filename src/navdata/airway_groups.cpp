// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/airway_groups.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <future>
#include <string_view>

#include "navdata/text_words.h"
#include "xplane/xplane_text.h"
#include "platform/side_by_side.h"

namespace kolmar::navdata {

namespace {

constexpr int kDecimals = 6;

// The first stretch lets the caller's pending window messages run after about this many legs.
constexpr std::size_t kLegsBetweenPumps = 4096;

// What follows the two endpoint blocks of a segment: X-Plane's segment type, base and top
// (hundreds of feet), each level text ending with a blank.
constexpr int kLowLevel = 1;
constexpr int kHighLevel = 2;
constexpr std::string_view kLowLevelText = "1 055 240 ";
constexpr std::string_view kHighLevelText = "2 240 460 ";

// Characters of an endpoint block that identify the endpoint: its ident filled to 5.
constexpr std::size_t kIdentKeyLength = 5;
constexpr std::size_t kIdentWidth = 6;

// `key` and `data` of a segment record together hold this many characters of its text.
constexpr std::size_t kDataStart = 5;
constexpr std::size_t kDataLength = 120;
constexpr std::size_t kNamesLength = 30;

// Ident filled to 6, latitude, blank, longitude, blank. With the usual coordinate widths
// this is 29 characters; a coordinate that rounds up to one more integer digit (9.9999999
// becomes 010.000000) makes the block one character longer, and the block is then still
// handled as a whole.
std::string endpointBlock(std::string_view ident, double latitude, double longitude) {
    std::string block;
    appendRightFilled(block, ident, kIdentWidth);
    block += xplane::CoordinateText(latitude, xplane::Axis::Latitude, kDecimals);
    block += ' ';
    block += xplane::CoordinateText(longitude, xplane::Axis::Longitude, kDecimals);
    block += ' ';
    return block;
}

std::string_view identKey(const std::string& block) {
    assert(block.size() >= kIdentKeyLength && "an endpoint block starts with its ident filled to six characters");
    return std::string_view(block).substr(0, kIdentKeyLength);
}

// One level (low or high) of the group in progress.
struct PendingLevel {
    bool pending = false;
    std::string names;  // airway idents joined with "-"

    void add(const std::string& airwayIdent) {
        if (!pending) {
            names = airwayIdent;
            pending = true;
        } else {
            names += '-';
            names += airwayIdent;
        }
    }
};

// The columns of query `airway` the pass reads, resolved once.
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

SegmentRecord segmentRecord(const std::string& from, const std::string& to, int level, const std::string& names) {
    const std::string_view levelText = level == kLowLevel ? kLowLevelText : kHighLevelText;
    std::string text;
    text.reserve(from.size() + to.size() + levelText.size() + names.size());
    text += from;
    text += to;
    text += levelText;
    text += names;
    SegmentRecord record;
    record.key = text.substr(0, kIdentKeyLength);
    record.key1 = identKey(to);
    record.data = std::string_view(text).substr(kDataStart, kDataLength);
    record.av = LineWords(text).word(10).substr(0, kNamesLength);
    record.level = level;
    return record;
}

// The groups that begin among the rows `first` to `end` (a group runs on past `end` until the
// waypoint pair changes). Reads the rows by number, so that stretches of rows can be prepared
// side by side.
class GroupPreparer {
public:
    GroupPreparer(const jet::Query& airway, const AirwayFields& fields) : airway_(airway), f_(fields) {}

    // The waypoint pair of a row: the first ident directly followed by the second, compared exactly.
    std::string pairAt(std::size_t row) const {
        return airway_.textAt(row, f_.ident1) + airway_.textAt(row, f_.ident2);
    }

    // `pump`, when given, is called every few thousand legs.
    std::vector<PreparedGroup> prepare(std::size_t first, std::size_t end, const std::function<void()>* pump) const {
        std::vector<PreparedGroup> groups;
        std::size_t sincePump = 0;
        const std::size_t total = static_cast<std::size_t>(airway_.recordCount());
        std::size_t row = first;
        while (row < end) {
            const std::string ident1 = airway_.textAt(row, f_.ident1);
            const std::string ident2 = airway_.textAt(row, f_.ident2);
            const std::string pair = ident1 + ident2;
            const std::string firstBlock = endpointBlock(ident1, airway_.doubleAt(row, f_.latitude1),
                                                         airway_.doubleAt(row, f_.longitude1));
            const std::string secondBlock = endpointBlock(ident2, airway_.doubleAt(row, f_.latitude2),
                                                          airway_.doubleAt(row, f_.longitude2));
            PendingLevel low, high;
            PreparedGroup group;
            do {
                // The level code is compared exactly: a lower-case letter adds nothing.
                const std::string level = airway_.textAt(row, f_.level);
                if (level == "L") {
                    low.add(airway_.textAt(row, f_.name));
                } else if (level == "H") {
                    high.add(airway_.textAt(row, f_.name));
                } else if (level == "B") {
                    const std::string name = airway_.textAt(row, f_.name);
                    low.add(name);
                    high.add(name);
                }
                ++group.legs;
                ++row;
            } while (row < total && pairAt(row) == pair);

            group.segmentKey = identKey(firstBlock);
            group.segmentKey += identKey(secondBlock);
            const bool exchange =
                std::memcmp(identKey(firstBlock).data(), identKey(secondBlock).data(), kIdentKeyLength) > 0;
            const std::string& from = exchange ? secondBlock : firstBlock;
            const std::string& to = exchange ? firstBlock : secondBlock;
            if (low.pending) group.low = segmentRecord(from, to, kLowLevel, low.names);
            if (high.pending) group.high = segmentRecord(from, to, kHighLevel, high.names);
            sincePump += group.legs;
            groups.push_back(std::move(group));
            if (pump && sincePump >= kLegsBetweenPumps) {
                (*pump)();
                sincePump = 0;
            }
        }
        return groups;
    }

private:
    const jet::Query& airway_;
    const AirwayFields& f_;
};

}  // namespace

std::vector<std::vector<PreparedGroup>> prepareAirwayGroups(const jet::Query& airway, std::size_t stretches,
                                                            const std::function<void()>& pump) {
    const AirwayFields fields(airway);
    const GroupPreparer preparer(airway, fields);
    const std::size_t total = static_cast<std::size_t>(airway.recordCount());
    stretches = std::max<std::size_t>(stretches, 1);
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k < stretches; ++k) {
        std::size_t start = std::max(total * k / stretches, starts.empty() ? 0 : starts.back());
        while (start > 0 && start < total && preparer.pairAt(start) == preparer.pairAt(start - 1)) ++start;
        starts.push_back(start);
    }
    starts.push_back(total);
    std::vector<std::vector<PreparedGroup>> groups(stretches);
    std::vector<std::future<void>> others;
    others.reserve(stretches);
    for (std::size_t k = 1; k < stretches; ++k)
        others.push_back(platform::startBeside(
            [&groups, &preparer, &starts, k] { groups[k] = preparer.prepare(starts[k], starts[k + 1], nullptr); }));
    groups[0] = preparer.prepare(starts[0], starts[1], pump ? &pump : nullptr);
    for (std::future<void>& other : others) other.get();
    return groups;
}

}  // namespace kolmar::navdata
