// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of the desktop window, read alike by the Qt window and the Windows one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/window_options.h"
#include "support/test_support.h"

namespace {

using kolmar::app::parseWindowOptions;
using kolmar::app::WindowOptions;
using Request = WindowOptions::Request;
namespace fs = std::filesystem;

struct OptionsCase {
    std::vector<std::string> arguments;  // "HOME" stands for an existing folder
    Request request;
    int exitStatus;
    std::string error;  // "" for none
};

TEST(WindowOptions, ReadsTheOptionsInTheirOrder) {
    const kolmar::test::TempDir home;
    const std::string missing = (home / "missing").string();
    const std::vector<OptionsCase> cases = {
        {{}, Request::OpenWindow, 0, ""},
        {{"--home", "HOME"}, Request::OpenWindow, 0, ""},
        {{"-h"}, Request::Help, 0, ""},
        {{"--home", "HOME", "--help"}, Request::Help, 0, ""},
        {{"--version", "--bogus"}, Request::Version, 0, ""},
        {{"--bogus", "--help"}, Request::Refused, 64, "Unknown option --bogus (see --help)"},
        {{"--home"}, Request::Refused, 64, "Option --home needs a value (see --help)"},
        {{"--home", missing, "--help"}, Request::Refused, 2, ""},
    };
    for (const OptionsCase& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        for (std::string& argument : arguments)
            if (argument == "HOME") argument = home.path().string();
        const WindowOptions options = parseWindowOptions(arguments);
        const std::string shown = arguments.empty() ? "(none)" : arguments.front() + " ...";
        EXPECT_EQ(options.request, c.request) << shown;
        EXPECT_EQ(options.exitStatus, c.exitStatus) << shown;
        if (!c.error.empty()) {
            EXPECT_EQ(options.error, c.error) << shown;
        }
        if (c.request == Request::Refused) {
            EXPECT_FALSE(options.error.empty()) << shown;
        }
        if (c.request == Request::OpenWindow && c.arguments.size() == 2) {
            EXPECT_TRUE(fs::equivalent(options.home, home.path())) << shown;
        }
    }
}

TEST(WindowOptions, HelpCarriesTheWindowSystemsLines) {
    const std::string help = kolmar::app::windowUsageText({" [X]", "Language line.\n", "  1   no display\n"});
    EXPECT_EQ(help.rfind("Usage: kolmar [--home DIR] [X]\n", 0), 0u);
    EXPECT_NE(help.find("\nLanguage line.\n\nExit status:\n  0   the window was closed\n  1   no display\n"
                        "  2   the folder given with --home is missing\n  64  wrong options\n"),
              std::string::npos);
}

}  // namespace
