// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/folder_proposals.h"

#include <string_view>
#include <vector>

#include "platform/ini_file.h"
#include "platform/install_places.h"
#include "platform/paths.h"
#include "platform/regular_file.h"

namespace kolmar::app {

namespace {

// X-Plane's lists of its installations, the newest version's first.
constexpr std::string_view kXPlaneInstallLists[] = {"x-plane_install_12.txt", "x-plane_install_11.txt"};
// More than any such list holds: a larger file is not one of them.
constexpr std::size_t kListLimit = 64 * 1024;

bool namesFolder(const std::string& settingsFile, std::string_view key) {
    return !platform::readIniString(settingsFile, "Main", key, "").empty();
}

// `root` (which X-Plane's lists write with "/" on Windows too) followed by the Windows-style
// `windowsSubFolder`, in the platform's spelling and with one separator at its end, when it
// holds `file`; empty otherwise.
std::string folderBelowHolding(std::string root, std::string_view windowsSubFolder, std::string_view file) {
    for (char& c : root)
        if (c == '/') c = platform::pathSeparator();
    if (root.empty()) return {};
    if (root.back() != platform::pathSeparator()) root += platform::pathSeparator();
    std::string sub(windowsSubFolder);
    for (char& c : sub)
        if (c == '\\') c = platform::pathSeparator();
    std::string folder = platform::resolvePath(root + sub);
    if (folder.back() != platform::pathSeparator()) folder += platform::pathSeparator();
    return platform::fileExists(folder + std::string(file)) ? folder : std::string();
}

// The lines of a list of X-Plane's (UTF-8, one folder a line, LF or CR LF), as paths; none
// when the file is missing, no regular file, too large or unreadable.
std::vector<std::string> listedFolders(const std::string& list) {
    platform::RegularFileReader file(platform::nativePath(list));
    if (file.fd() < 0 || file.size() < 0 || static_cast<std::size_t>(file.size()) > kListLimit) return {};
    std::string text(static_cast<std::size_t>(file.size()), '\0');
    if (file.readAt(0, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
    std::vector<std::string> folders;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (!line.empty()) folders.push_back(platform::pathFromUtf8(line));
        start = end + 1;
    }
    return folders;
}

std::string xplaneDataFolder() {
    const std::string listFolder = platform::xplaneInstallListFolder();
    if (listFolder.empty()) return {};
    for (const std::string_view list : kXPlaneInstallLists)
        for (const std::string& root : listedFolders(listFolder + platform::pathSeparator() + std::string(list)))
            if (std::string folder = folderBelowHolding(root, "Resources\\default data\\", "earth_nav.dat"); !folder.empty())
                return folder;
    return {};
}

}  // namespace

FolderProposals findFolderProposals(const std::string& settingsFile) {
    FolderProposals proposals;
    if (!namesFolder(settingsFile, "CestaND"))
        proposals.database = folderBelowHolding(platform::flightSimulator9Folder(), "feelthere\\nd\\", "nd.mdb");
    if (!namesFolder(settingsFile, "CestaXP")) proposals.xplane = xplaneDataFolder();
    return proposals;
}

}  // namespace kolmar::app
