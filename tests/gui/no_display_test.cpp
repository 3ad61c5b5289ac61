// SPDX-License-Identifier: GPL-3.0-or-later
// kolmar started where there is no display: it says so, names kolmar-cli, and ends with
// status 1 instead of Qt's abort.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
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
    EXPECT_NE(help.output.find("  1   there is no display to open the window on, or it cannot be opened\n"),
              std::string::npos)
        << help.output;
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

// An X display number from `first` on with no server: neither its socket nor its lock file
// exists. The tests take numbers of their own, so that one's server never answers another.
int freeDisplayNumber(int first) {
    for (int number = first; number < first + 50; ++number) {
        const std::string name = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + name) && !std::filesystem::exists("/tmp/.X" + name + "-lock"))
            return number;
    }
    return -1;
}

// DISPLAY names an X display that no server answers at: kolmar says so instead of Qt's abort.
TEST(NoDisplayTest, AnXDisplayThatCannotBeOpenedIsReported) {
    const int number = freeDisplayNumber(90);
    ASSERT_GE(number, 0) << "no free X display number";
    const std::string display = ":" + std::to_string(number);
    const Ended ended = runWindowProgram(std::string(kNoDisplay) + " -u XDG_SESSION_TYPE DISPLAY=" + display);
    EXPECT_EQ(ended.status, 1) << ended.output;
    EXPECT_NE(ended.output.find("kolmar: the window cannot be opened on the X display " + display +
                                " named by DISPLAY (see Qt's message above: is its X server running, and may this "
                                "user connect to it?). Start kolmar in a desktop session, or convert in the "
                                "terminal with kolmar-cli (see kolmar-cli --help).\n"),
              std::string::npos)
        << ended.output;
    EXPECT_EQ(ended.output.find("Reinstalling"), std::string::npos) << ended.output;
}

// On an X display that a server answers at, kolmar opens it with Qt's X platform (the wrong
// option after it then ends the program).
TEST(NoDisplayTest, AnXDisplayThatAnswersIsUsed) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs Xvfb (Debian package xvfb) for an X server";
    const int number = freeDisplayNumber(140);
    ASSERT_GE(number, 0) << "no free X display number";
    const std::string display = ":" + std::to_string(number);
    TempDir scratch;
    const std::string pidFile = (scratch / "xvfb.pid").string();
    ASSERT_EQ(std::system(("Xvfb " + display + " -nolisten tcp > /dev/null 2>&1 & echo $! > '" + pidFile + "'").c_str()),
              0);
    const std::string pid = readFile(pidFile);
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int tries = 0; tries < 100 && !std::filesystem::exists(socket); ++tries)
        std::system("sleep 0.1");
    if (!std::filesystem::exists(socket)) {
        std::system(("kill " + pid).c_str());
        FAIL() << "Xvfb did not open " << socket;
    }
    const Ended ended = runWindowProgram(std::string(kNoDisplay) + " -u XDG_SESSION_TYPE DISPLAY=" + display,
                                         "--no-such-option");
    std::system(("kill " + pid).c_str());
    EXPECT_EQ(ended.status, 64) << ended.output;
    EXPECT_NE(ended.output.find("kolmar: Unknown option --no-such-option"), std::string::npos) << ended.output;
}

}  // namespace
