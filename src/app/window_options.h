// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of the desktop window `kolmar`, alike in the Qt window and the Windows one:
// its --help text and its options --home DIR, -h/--help and --version.

#include <string>
#include <string_view>
#include <vector>

namespace kolmar::app {

// Exit statuses of the window program for a wrong command line.
constexpr int kWindowExitHomeMissing = 2;
constexpr int kWindowExitUsage = 64;

// What the window system of a front end adds to the --help text.
struct WindowSystemHelp {
    std::string_view usageOptions;  // after "[--home DIR]" on the usage line, with its leading space
    std::string_view languageNote;  // the sentence that tells the window's language, ended by "\n"
    std::string_view exitStatuses;  // the exit statuses between 0 and 2, each line ended by "\n"
};

// The --help text of the window program (UTF-8), with the settings folders as they are now.
std::string windowUsageText(const WindowSystemHelp& system);

struct WindowOptions {
    enum class Request { OpenWindow, Help, Version, Refused };

    Request request = Request::OpenWindow;
    std::string home;   // the folder given with --home, absolute (empty for none)
    std::string error;  // why the command line is refused
    int exitStatus = 0;  // with Refused: kWindowExitHomeMissing or kWindowExitUsage
};

// The options in the order given (UTF-8, without the program's name): the first -h, --help or
// --version ends the reading; --home takes the next argument as its folder, which must exist.
WindowOptions parseWindowOptions(const std::vector<std::string>& arguments);

}  // namespace kolmar::app
