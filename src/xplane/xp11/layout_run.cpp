// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xp11/layout_run.h"

#include "navdata/existing_navaid_reader.h"
#include "platform/error.h"
#include "platform/file_copy.h"
#include "platform/paths.h"
#include "platform/side_by_side.h"
#include "platform/text_file.h"
#include "xplane/xp11/file_header.h"

namespace kolmar::xp11 {

namespace {

// The three places an apt.dat of X-Plane 11 and 12 lies in, below the X-Plane folder.
const char* const kAirportFiles[] = {
    "Custom Scenery/Global Airports/Earth nav data/apt.dat",
    "Global Scenery/Global Airports/Earth nav data/apt.dat",
    "Resources/default scenery/default apt dat/Earth nav data/apt.dat",
};

constexpr std::string_view kOwnMark = "Converted by kolmar";

// The X-Plane folder above ".../Resources/default data/", ending with the separator.
std::string xplaneFolder(const std::string& defaultDataFolder) {
    std::string folder = defaultDataFolder;
    for (int up = 0; up < 2; ++up) {
        while (folder.size() > 1 && folder.back() == platform::pathSeparator()) folder.pop_back();
        const std::size_t separator = folder.find_last_of(platform::pathSeparator());
        folder = separator == std::string::npos ? std::string() : folder.substr(0, separator);
    }
    return folder + platform::pathSeparator();
}

}  // namespace

bool writtenByThisProgram(const std::string& ansiPath) {
    return platform::readTextHead(ansiPath, 2).find(kOwnMark) != std::string::npos;
}

std::string oldNavaidFile(const OutputLayout& layout, const std::string& defaultDataFolder) {
    const std::string custom = layout.folder + "earth_nav.dat";
    if (!layout.classic() && platform::fileExists(custom) && !writtenByThisProgram(custom)) return custom;
    return defaultDataFolder + "earth_nav.dat";
}

namespace {

void loadDefaultData(LayoutRun& run, const std::string& defaultDataFolder) {
    const auto note = [&run](const std::string& file, std::size_t passedOver) {
        if (passedOver > 0) run.defaultDataWarnings.push_back(navdata::passedOverWarning(file, passedOver));
    };
    const std::string fixes = defaultDataFolder + "earth_fix.dat";
    note(fixes, run.resolver.addFixFile(platform::readTextFileIfPresent(fixes)));
    const std::string navaids = defaultDataFolder + "earth_nav.dat";
    note(navaids, run.resolver.addNavaidFile(platform::readTextFileIfPresent(navaids)));
    const std::string root = xplaneFolder(defaultDataFolder);
    for (const char* airports : kAirportFiles) {
        std::string path = root + airports;
        for (char& c : path)
            if (c == '/') c = platform::pathSeparator();
        path = platform::resolvePath(path);
        note(path, run.resolver.readAirportFile(path));
    }
}

}  // namespace

void startLoadingDefaultData(LayoutRun& run, const std::string& defaultDataFolder) {
    run.loading = platform::startBeside([&run, defaultDataFolder] { loadDefaultData(run, defaultDataFolder); });
}

void waitForDefaultData(LayoutRun& run) {
    if (run.loading.valid()) run.loading.get();
}

}  // namespace kolmar::xp11
