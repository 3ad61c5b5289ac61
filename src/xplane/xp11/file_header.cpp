// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xp11/file_header.h"

#include <chrono>
#include <cstdio>

#include "xplane/xplane_text.h"

namespace kolmar::xp11 {

namespace {

// AIRAC cycle 2401 took effect on 25 January 2024.
constexpr std::chrono::year_month_day kReferenceCycleStart{std::chrono::year{2024}, std::chrono::January,
                                                           std::chrono::day{25}};
constexpr int kCycleDays = 28;

bool fourDigits(std::string_view text) {
    if (text.size() != 4) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string airacEffectiveDate(std::string_view cycleName) {
    using namespace std::chrono;
    if (!fourDigits(cycleName)) return {};
    const int year = 2000 + (cycleName[0] - '0') * 10 + (cycleName[1] - '0');
    const int cycle = (cycleName[2] - '0') * 10 + (cycleName[3] - '0');
    if (cycle < 1) return {};
    const sys_days reference{kReferenceCycleStart};
    const sys_days yearStart{std::chrono::year{year} / January / 1};
    // The first cycle of a year is the first that takes effect in it.
    long long steps = (yearStart - reference).count() / kCycleDays;
    sys_days first = reference + days{steps * kCycleDays};
    while (first < yearStart) first += days{kCycleDays};
    while (first - days{kCycleDays} >= yearStart) first -= days{kCycleDays};
    const sys_days effective = first + days{(cycle - 1) * kCycleDays};
    const year_month_day date{effective};
    if (date.year() != std::chrono::year{year}) return {};
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string versionLine(int version, std::string_view metadata, std::string_view cycleName) {
    std::string build = airacEffectiveDate(cycleName);
    if (build.empty()) build = "00000000";
    std::string line = std::to_string(version) + " Version - data cycle " + std::string(cycleName) + ", build " +
                       build + ", metadata " + std::string(metadata) +
                       ". Converted by kolmar from the FS Wilco navigation database.";
    return line;
}

void writeHeader(xplane::XPlaneFile& file, int version, std::string_view metadata, std::string_view cycleName) {
    xplane::writeHeaderLines(file, versionLine(version, metadata, cycleName), xplane::AfterVersionLine::Nothing);
}

}  // namespace kolmar::xp11
