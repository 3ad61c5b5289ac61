// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_options.h"

#include <exception>

#include "platform/paths.h"
#include "platform/settings_folders.h"

namespace kolmar::app {

std::string windowUsageText(const WindowSystemHelp& system) {
    return "Usage: kolmar [--home DIR]" + std::string(system.usageOptions) +
           "\n"
           "The desktop window that converts the FS Wilco navigation database nd.mdb into\n"
           "X-Plane's earth_fix.dat, earth_awy.dat and earth_nav.dat.\n"
           "\n"
           "  --home DIR   folder of kolmar.ini; the copies of X-Plane's files lie below it\n"
           "               (it must exist)\n"
           "  -h, --help   this text\n"
           "  --version    the program's version\n"
           "\n" +
           platform::settingsFoldersHelp(platform::executableDir()) + "\n" + std::string(system.languageNote) +
           "\n"
           "Exit status:\n"
           "  0   the window was closed\n" +
           std::string(system.exitStatuses) +
           "  2   the folder given with --home is missing\n"
           "  64  wrong options\n";
}

WindowOptions parseWindowOptions(const std::vector<std::string>& arguments) {
    WindowOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.request = WindowOptions::Request::Help;
            return options;
        }
        if (argument == "--version") {
            options.request = WindowOptions::Request::Version;
            return options;
        }
        if (argument == "--home" && i + 1 < arguments.size()) {
            try {
                options.home = platform::homeFolderFromArgument(arguments[++i]);
            } catch (const std::exception& error) {
                options.request = WindowOptions::Request::Refused;
                options.error = error.what();
                options.exitStatus = kWindowExitHomeMissing;
                return options;
            }
        } else {
            options.request = WindowOptions::Request::Refused;
            options.error = argument == "--home" ? "Option --home needs a value (see --help)"
                                                 : "Unknown option " + argument + " (see --help)";
            options.exitStatus = kWindowExitUsage;
            return options;
        }
    }
    return options;
}

}  // namespace kolmar::app
