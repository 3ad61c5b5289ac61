// SPDX-License-Identifier: GPL-3.0-or-later
// kolmar: the desktop window of the converter.

#include <QApplication>
#include <QLocale>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "gui/main_window.h"
#include "gui/translation.h"
#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/settings_folders.h"
#include "platform/version.h"

namespace {

constexpr int kExitNoDisplay = 1;
constexpr int kExitHomeMissing = 2;
constexpr int kExitUsage = 64;

std::string usageText() {
    return "Usage: kolmar [--home DIR] [Qt options such as -platform NAME]\n"
           "The desktop window that converts the FS Wilco navigation database nd.mdb into\n"
           "X-Plane's earth_fix.dat, earth_awy.dat and earth_nav.dat.\n"
           "\n"
           "  --home DIR   folder of kolmar.ini; the copies of X-Plane's files lie below it\n"
           "               (it must exist)\n"
           "  -h, --help   this text\n"
           "  --version    the program's version\n"
           "\n" +
           kolmar::platform::settingsFoldersHelp(kolmar::platform::executableDir()) +
           "\n"
           "The window's texts are Czech in a Czech locale and English in any other.\n"
           "\n"
           "Exit status:\n"
           "  0   the window was closed\n"
           "  1   there is no display to open the window on\n"
           "  2   the folder given with --home is missing\n"
           "  64  wrong options\n";
}

void reportError(const std::string& message) {
    std::cerr << "kolmar: " << kolmar::platform::ansiToUtf8(kolmar::messageForDisplay(message)) << '\n';
}

// True when Qt has a window system to open the window on: a platform named with -platform or
// QT_QPA_PLATFORM, or an X or a Wayland display. Without one Qt would end the program with an
// abort and a hint to reinstall it.
bool hasWindowSystem(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return true;
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before the window system starts, so that they need no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << usageText();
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

    QApplication application(argc, argv);  // takes the options of Qt itself out of the arguments
    kolmar::gui::useLanguageOf(QLocale::system());

    std::string home;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--home") && i + 1 < arguments.size()) {
            try {
                home = kolmar::platform::homeFolderFromArgument(arguments[++i].toStdString());
            } catch (const std::exception& error) {
                // Like a wrong option, reported where the program was started from.
                reportError(error.what());
                return kExitHomeMissing;
            }
        } else {
            reportError(argument == QLatin1String("--home") ? "Option --home needs a value (see --help)"
                                                            : "Unknown option " + argument.toStdString() + " (see --help)");
            return kExitUsage;
        }
    }

    kolmar::gui::MainWindow window(home);
    window.show();
    return application.exec();
}
