// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Command-line options of kolmar-cli.

#include <optional>
#include <string>
#include <vector>

#include "xplane/xp11/output_layout.h"

namespace kolmar::cli {

struct Options {
    std::optional<std::string> home;          // stands for the program's folder
    std::optional<std::string> xplaneFolder;  // confirms the X-Plane folder (holds earth_nav.dat)
    std::optional<std::string> databaseFolder;  // confirms the database folder (holds nd.mdb)
    std::optional<std::string> user;
    std::optional<std::string> passwordFile;
    xp11::LayoutRequest layout = xp11::LayoutRequest::Auto;  // --layout auto|810|1150
    bool listOnStdout = false;  // print the written files on standard output
    bool quiet = false;         // no progress display
    bool timings = false;       // print the duration of each step of the run on standard error
    bool keepDatabase = false;  // leave nd.mdb unchanged: table keys stays in the working store
    bool help = false;
    bool version = false;
};

// Parses the arguments (without the program name); raises kolmar::Error on a bad option.
Options parseOptions(const std::vector<std::string>& arguments);

// The help text; it names the settings folders as they are chosen for the program in
// `programFolder` (ANSI).
std::string usageText(const std::string& programFolder);

}  // namespace kolmar::cli
