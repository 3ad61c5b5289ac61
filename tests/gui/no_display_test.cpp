// SPDX-License-Identifier: GPL-3.0-or-later
// kolmar started where there is no display: it says so, names kolmar-cli, and ends with
// status 1 instead of Qt's abort.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/test_support.h"

namespace {

using kolmar::test::readFile;
using kolmar::test::TempDir;

struct Ended {
    int status = -1;
    std::string output;
};

constexpr char kNoDisplay[] = "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";

Ended runWindowProgram(const std::string& environment, const std::string& arguments = "") {
    TempDir scratch;
    const std::string command = "env " + environment + " " + KOLMAR_PATH + " " + arguments + " > '" + (scratch / "out").string() +
                                "' 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(scratch / "out")};
}

TEST(NoDisplayTest, SaysSoAndNamesTheTerminalProgram) {
    for (const char* environment : {kNoDisplay, "DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM="}) {
        const Ended ended = runWindowProgram(environment);
        EXPECT_EQ(ended.status, 1) << environment << ": " << ended.output;
        EXPECT_EQ(ended.output,
                  "kolmar: there is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set). "
                  "Start kolmar in a desktop session, or convert in the terminal with kolmar-cli (see kolmar-cli "
                  "--help).\n")
            << environment;
    }
}

// The help and the version are answered without a display; the help names the status.
TEST(NoDisplayTest, HelpAndVersionNeedNoDisplay) {
    const Ended help = runWindowProgram(kNoDisplay, "--help");
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_NE(help.output.find("  1   there is no display to open the window on\n"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("  --home DIR   folder of kolmar.ini; the copies of X-Plane's files lie below it\n"),
              std::string::npos)
        << help.output;
    const Ended version = runWindowProgram(kNoDisplay, "--version");
    EXPECT_EQ(version.status, 0) << version.output;
}

// A platform named on the command line is Qt's to open: here the offscreen one, which needs
// no display (the window is closed at once by a wrong option after it).
TEST(NoDisplayTest, APlatformNamedIsTried) {
    const Ended ended = runWindowProgram(kNoDisplay, "-platform offscreen --no-such-option");
    EXPECT_EQ(ended.status, 64) << ended.output;
}

}  // namespace
