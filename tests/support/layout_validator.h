// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A strict check of a set of X-Plane 11/12 navigation data files: earth_nav.dat (1100, 1150,
// 1200), earth_fix.dat (1101, 1200) and earth_awy.dat (1100), as Laminar Research's format
// documents XP-NAV1150/NAV1200, XP-FIX1101/FIX1200 and XP-AWY1101 define them. It checks the
// header, the shape and value range of every line, duplicates, the order of the navaid rows,
// and that every airway end names an en-route fix, NDB or VOR of the other two files with
// the same ident and region. The tests run it on every file set the program writes.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kolmar::xp11 {

struct Finding {
    std::string file;   // "earth_nav.dat", ...
    std::size_t line;   // counted from 1; 0 for the file as a whole
    std::string message;
};

// "earth_awy.dat:12: ..." (or "earth_awy.dat: ..." for the file as a whole).
std::string describe(const Finding& finding);

struct NavdataTexts {
    std::string nav;  // the whole files, as written
    std::string fix;
    std::string awy;
};

// Every finding, file by file (navaids, fixes, airways) in line order; empty when the three
// files are valid.
std::vector<Finding> validateNavdata(const NavdataTexts& texts);

// The same for the three files in `folder`; a missing file is a finding.
std::vector<Finding> validateNavdataFolder(const std::filesystem::path& folder);

}  // namespace kolmar::xp11
