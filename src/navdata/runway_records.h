// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of the old navaid file that belong to the parts of an ILS (localizers, glideslopes,
// ILS DMEs), by runway and by the navaid's own ident, as an ILS of the database finds the row
// it takes its values from.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kolmar::navdata {

// An ILS takes the row of its runway with its own ident (the first such, where the file repeats
// one). Without one it takes the runway's row only when the file has exactly one for that
// runway: of two or more (an ILS and an LDA of one runway end, say) none is known to be the
// ILS's, and taking the first would put the ILS at the other one's place and course.
template <class Values>
class RunwayRecords {
public:
    void add(std::string_view runwayKey, std::string_view ident, const Values& values) {
        byIdent_.try_emplace(keyOf(runwayKey, ident), values);
        ++byRunway_.try_emplace(std::string(runwayKey), OfRunway{values, 0}).first->second.count;
    }

    // The values of the row this ILS takes; nullptr when it takes none.
    const Values* find(std::string_view runwayKey, std::string_view ident) const {
        if (const auto own = byIdent_.find(keyOf(runwayKey, ident)); own != byIdent_.end()) return &own->second;
        const auto runway = byRunway_.find(std::string(runwayKey));
        if (runway == byRunway_.end() || runway->second.count != 1) return nullptr;
        return &runway->second.values;
    }

private:
    struct OfRunway {
        Values values;
        std::size_t count;
    };
    // A line end occurs neither in a runway key nor in an ident read from a line.
    static std::string keyOf(std::string_view runwayKey, std::string_view ident) {
        std::string key(runwayKey);
        key += '\n';
        key += ident;
        return key;
    }

    std::unordered_map<std::string, Values> byIdent_;
    std::unordered_map<std::string, OfRunway> byRunway_;
};

}  // namespace kolmar::navdata
