// SPDX-License-Identifier: GPL-3.0-or-later
// kolmar-validate-navdata: the strict check of the X-Plane 11/12 layouts (xp11/layout_validator.h)
// from the command line, for the files of a folder: earth_nav.dat, earth_fix.dat and
// earth_awy.dat. Prints every finding, one a line, then a summary; exit status 0 when the three
// files are valid, 1 when something is found, 2 on a wrong command line.

#include <filesystem>
#include <iostream>

#include "support/layout_validator.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kolmar-validate-navdata FOLDER  (the folder holding earth_nav.dat, earth_fix.dat and "
                     "earth_awy.dat in the X-Plane 11/12 layouts)\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const auto findings = kolmar::xp11::validateNavdataFolder(folder);
    for (const auto& finding : findings) std::cout << describe(finding) << '\n';
    std::cout << "X-Plane 11/12 layout check of " << folder.string() << ": "
              << (findings.empty() ? std::string("the three files are valid")
                                   : std::to_string(findings.size()) + (findings.size() == 1 ? " finding" : " findings"))
              << '\n';
    return findings.empty() ? 0 : 1;
}
