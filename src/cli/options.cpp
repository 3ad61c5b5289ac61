// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include "platform/error.h"
#include "platform/settings_folders.h"

namespace kolmar::cli {

Options parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&](const std::string& name) -> std::string {
            if (i + 1 >= arguments.size()) throw Error("Option " + name + " needs a value");
            return arguments[++i];
        };
        if (argument == "--home") {
            options.home = value(argument);
        } else if (argument == "--xp") {
            options.xplaneFolder = value(argument);
        } else if (argument == "--nd") {
            options.databaseFolder = value(argument);
        } else if (argument == "--user") {
            options.user = value(argument);
        } else if (argument == "--password-file") {
            options.passwordFile = value(argument);
        } else if (argument == "--password") {
            throw Error("A password is never taken from the command line, where other users can see it; "
                        "put it in a file readable only by you and give --password-file FILE");
        } else if (argument == "--layout") {
            options.layout = xp11::parseLayoutRequest(value(argument));
        } else if (argument == "--list") {
            options.listOnStdout = true;
        } else if (argument == "--keep-database") {
            options.keepDatabase = true;
        } else if (argument == "--timings") {
            options.timings = true;
        } else if (argument == "--quiet" || argument == "-q") {
            options.quiet = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else {
            throw Error("Unknown option " + argument + " (see --help)");
        }
    }
    return options;
}

std::string usageText(const std::string& programFolder) {
    return "Usage: kolmar-cli [options]\n"
           "Converts the FS Wilco navigation database nd.mdb into X-Plane's earth_fix.dat,\n"
           "earth_awy.dat and earth_nav.dat, as the desktop program does.\n"
           "\n"
           "  --home DIR            folder of kolmar.ini; the copies of X-Plane's files lie below it\n"
           "                        (it must exist)\n"
           "  --xp DIR              X-Plane's folder, or its data folder that holds earth_nav.dat\n"
           "  --nd DIR              the add-on's folder feelthere, or its folder nd that holds nd.mdb\n"
           "  --user NAME           database user name (default: asked on a terminal, else empty)\n"
           "  --password-file FILE  read the database password from the first line of FILE\n"
           "  --layout LAYOUT       auto (the default): X-Plane 11/12 layouts into X-Plane's Custom Data\n"
           "                        folder when the default data is of X-Plane 11 or later, else the\n"
           "                        classic ones into the default data; 810: the classic layouts;\n"
           "                        1150: the X-Plane 11/12 layouts\n"
           "  --keep-database       leave nd.mdb unchanged (table keys is not written into it)\n"
           "  --list                print the written files and their line counts on standard output\n"
           "  --timings             print how long each step of the run took on standard error\n"
           "  -q, --quiet           print nothing but errors, warnings about nd.mdb itself, and what\n"
           "                        --list or --timings asks for\n"
           "  -h, --help            this text\n"
           "      --version         the program's version\n"
           "\n" +
           platform::settingsFoldersHelp(programFolder) +
           "\n"
           "Exit status:\n"
           "  0   the run completed\n"
           "  1   the run failed (the error is printed)\n"
           "  2   a folder or file is missing: earth_nav.dat, nd.mdb or the --home folder\n"
           "  64  wrong options\n";
}

}  // namespace kolmar::cli
