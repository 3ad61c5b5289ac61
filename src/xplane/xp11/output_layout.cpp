// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xp11/output_layout.h"

#include <cerrno>
#include <cstring>

#include "platform/error.h"
#include "platform/folder_creation.h"
#include "platform/paths.h"
#include "platform/text_file.h"
#include "xplane/xp11/words.h"

namespace kolmar::xp11 {

namespace {

constexpr std::string_view kCustomData = "Custom Data";

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The folder text without its trailing separators, and its last component split off.
std::string_view withoutTrailingSeparators(std::string_view folder) {
    while (folder.size() > 1 && (folder.back() == platform::pathSeparator() || folder.back() == '\\'))
        folder.remove_suffix(1);
    return folder;
}

std::string_view lastComponent(std::string_view folder) {
    const std::size_t separator = folder.find_last_of(std::string{platform::pathSeparator(), '\\'});
    return separator == std::string_view::npos ? folder : folder.substr(separator + 1);
}

std::string_view parentOf(std::string_view folder) {
    const std::size_t separator = folder.find_last_of(std::string{platform::pathSeparator(), '\\'});
    return separator == std::string_view::npos ? std::string_view() : folder.substr(0, separator);
}

// Lines enough to hold a header: "I", the version line, and a few empty lines between.
constexpr std::size_t kHeaderLines = 8;

// The classic layouts go into the default data folder: never over the files of X-Plane 11 or
// 12, whose default data X-Plane alone writes.
void refuseNewerDefaultData(const std::string& defaultDataFolder) {
    for (const char* name : {"earth_fix.dat", "earth_awy.dat"}) {
        const int version = dataFileVersion(defaultDataFolder + name);
        if (version >= 1100)
            throw Error("The default data in " + platform::pathText(defaultDataFolder) + " holds " + name + " of version " +
                        std::to_string(version) + " (X-Plane 11 or 12), but its earth_nav.dat has no version of " +
                        "X-Plane 11 or 12; the default data is not written: choose the layout of the files to write");
    }
}

}  // namespace

LayoutRequest parseLayoutRequest(std::string_view text) {
    if (text == "auto") return LayoutRequest::Auto;
    if (text == "810") return LayoutRequest::Classic;
    if (text == "1150") return LayoutRequest::Xp11;
    throw Error("Unknown layout \"" + std::string(text) + "\": use auto, 810 or 1150");
}

int dataFileVersion(const std::string& ansiPath) {
    return fileVersion(platform::readTextHead(ansiPath, kHeaderLines));
}

OutputLayout chooseLayout(LayoutRequest request, const std::string& defaultDataFolder) {
    OutputLayout layout;
    int navVersion = 1150;
    if (request == LayoutRequest::Auto) {
        const int version = dataFileVersion(defaultDataFolder + "earth_nav.dat");
        if (version < 1100) {
            refuseNewerDefaultData(defaultDataFolder);
            request = LayoutRequest::Classic;
        }
        navVersion = version < 1150 ? 1100 : 1150;
    }
    if (request == LayoutRequest::Classic) {
        layout.folder = defaultDataFolder;
        return layout;
    }
    layout.navVersion = navVersion;
    layout.fixVersion = 1101;
    layout.awyVersion = 1100;
    layout.folder = customDataFolder(defaultDataFolder);
    return layout;
}

std::string customDataFolder(const std::string& defaultDataFolder) {
    const std::string_view defaultData = withoutTrailingSeparators(defaultDataFolder);
    const std::string_view resources = parentOf(defaultData);
    if (!equalIgnoringAsciiCase(lastComponent(defaultData), "default data") ||
        !equalIgnoringAsciiCase(lastComponent(resources), "resources") || parentOf(resources).empty())
        throw Error("The folder " + platform::pathText(defaultDataFolder) +
                    " is not X-Plane's \"Resources/default data\" folder, so X-Plane's \"Custom Data\" folder is not known");
    const std::string root(parentOf(resources));
    const std::string folder = platform::resolvePath(root + platform::pathSeparator() + std::string(kCustomData));
    return folder + platform::pathSeparator();
}

void makeFolder(const std::string& folder) {
    if (platform::folderExists(folder)) return;
    const std::string name(withoutTrailingSeparators(folder));
    const int reason = platform::createFolder(platform::nativePath(name));
    if (reason == 0) return;
    if (reason == EEXIST && platform::folderExists(folder)) return;  // made meanwhile
    throw Error("Cannot create the folder " + platform::pathText(name) + ": " +
                (reason == EEXIST ? std::string("a file of that name is in the way") : std::strerror(reason)));
}

}  // namespace kolmar::xp11
