// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which layouts a run writes, and where. X-Plane 8 to 10 read the classic layouts (navaids
// 810, fixes 600, airways 640) from their default data; X-Plane 11 and 12 read only their own
// layouts, and a user's data belongs in "Custom Data" beside "Resources", never in the
// default data. The version of the default data's earth_nav.dat tells which X-Plane it is:
// below 1100 the classic layouts; 1100 to 1149 (X-Plane 11.00 to 11.49) navaids 1100; 1150
// and above (X-Plane 11.50 and later; X-Plane 12 reads them as well) navaids 1150; with
// fixes 1101 and airways 1100 for both.

#include <string>
#include <string_view>

namespace kolmar::xp11 {

enum class LayoutRequest { Auto, Classic, Xp11 };

// The width of navaid names in the newer layouts: far more than any name the database gives
// (38 characters and a suffix such as " VOR-DME DME").
inline constexpr int kNameWidth = 255;

// "auto", "810" or "1150"; anything else fails naming the value.
LayoutRequest parseLayoutRequest(std::string_view text);

struct OutputLayout {
    int navVersion = 810;
    int fixVersion = 600;
    int awyVersion = 640;
    std::string folder;  // where the three files go, ending with the separator (ANSI)

    bool classic() const { return navVersion < 1100; }
};

// The version of the X-Plane data file `ansiPath`, its text read as the program's readers read
// it (platform/text_file.h): 0 when it is missing or has none; a file that cannot be read, or
// is no regular file, fails naming it.
int dataFileVersion(const std::string& ansiPath);

// The layout for a request, given the default-data folder (ending with the separator) that
// holds X-Plane's earth_nav.dat. The classic layouts go into that folder; the newer ones into
// customDataFolder(). Nothing is created. Left to the default data (Auto), the classic layouts
// are refused when its fix or airway file is of X-Plane 11 or 12.
OutputLayout chooseLayout(LayoutRequest request, const std::string& defaultDataFolder);

// X-Plane's "Custom Data" folder for a default-data folder ".../Resources/default data/" (any
// letter case): the existing entry of the X-Plane folder whose name is "Custom Data" in any
// letter case, else that name. Fails when the default-data folder does not lie two levels
// below an X-Plane folder.
std::string customDataFolder(const std::string& defaultDataFolder);

// Creates `folder` when it does not exist; fails naming the folder and the system's reason.
void makeFolder(const std::string& folder);

}  // namespace kolmar::xp11
