// SPDX-License-Identifier: GPL-3.0-or-later
// kolmar: the desktop window of the converter.

#include <QApplication>
#include <QLocale>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/window_options.h"
#include "gui/main_window.h"
#include "gui/translation.h"
#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/version.h"

namespace {

constexpr int kExitNoDisplay = 1;
// The window system's part of the --help text.
constexpr kolmar::app::WindowSystemHelp kWindowSystemHelp{
    " [Qt options such as -platform NAME]",
    "The window's texts are Czech in a Czech locale and English in any other.\n",
    "  1   there is no display to open the window on, or it cannot be opened\n"};

void reportError(const std::string& message) {
    std::cerr << "kolmar: " << kolmar::platform::ansiToUtf8(kolmar::messageForDisplay(message)) << '\n';
}

bool variableSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// True when the user named Qt's platform, with -platform or QT_QPA_PLATFORM: Qt's to open.
bool platformNamed(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return true;
    return variableSet("QT_QPA_PLATFORM");
}

// True when Qt has a window system to open the window on: a platform named, or an X or a
// Wayland display. Without one Qt would end the program with an abort and a hint to reinstall
// it. Windows and macOS always have their desktop.
bool hasWindowSystem(int argc, char** argv) {
#if defined(_WIN32) || defined(__APPLE__)
    (void)argc;
    (void)argv;
    return true;
#else
    return platformNamed(argc, argv) || variableSet("DISPLAY") || variableSet("WAYLAND_DISPLAY");
#endif
}

// True when Qt would open the window on the X display of DISPLAY alone (no platform named, no
// Wayland session). Qt then tries its xcb platform only, and aborts when the display cannot be
// opened; offered the offscreen platform after it, Qt takes that one instead, by which the
// program knows that the display could not be opened.
bool onlyAnXDisplay(int argc, char** argv) {
#if defined(_WIN32) || defined(__APPLE__)
    (void)argc;
    (void)argv;
    return false;
#else
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return !platformNamed(argc, argv) && variableSet("DISPLAY") && !variableSet("WAYLAND_DISPLAY") &&
           !(session && std::strcmp(session, "wayland") == 0);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before the window system starts, so that they need no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << kolmar::app::windowUsageText(kWindowSystemHelp);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << kolmar::platform::versionText("kolmar");
            return 0;
        }
    }

    if (!hasWindowSystem(argc, argv)) {
        reportError("there is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set). "
                    "Start kolmar in a desktop session, or convert in the terminal with kolmar-cli "
                    "(see kolmar-cli --help)");
        return kExitNoDisplay;
    }

    const bool xDisplayOnly = onlyAnXDisplay(argc, argv);
    if (xDisplayOnly) qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    QApplication application(argc, argv);  // takes the options of Qt itself out of the arguments
    if (xDisplayOnly) {
        qunsetenv("QT_QPA_PLATFORM");
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            reportError("the window cannot be opened on the X display " + std::string(std::getenv("DISPLAY")) +
                        " named by DISPLAY (see Qt's message above: is its X server running, and may this user "
                        "connect to it?). Start kolmar in a desktop session, or convert in the terminal with "
                        "kolmar-cli (see kolmar-cli --help)");
            return kExitNoDisplay;
        }
    }
    kolmar::gui::useLanguageOf(QLocale::system());

    // Qt has taken its own options out of the arguments; -h, --help and --version were answered above.
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) arguments.push_back(argument.toStdString());
    const kolmar::app::WindowOptions options = kolmar::app::parseWindowOptions(arguments);
    if (options.request == kolmar::app::WindowOptions::Request::Refused) {
        // Like a wrong option, a missing --home folder is reported where the program was started from.
        reportError(options.error);
        return options.exitStatus;
    }

    kolmar::gui::MainWindow window(options.home);
    window.show();
    return application.exec();
}
