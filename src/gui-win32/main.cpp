// SPDX-License-Identifier: GPL-3.0-or-later
// kolmar.exe: the Windows desktop window of the converter.

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <exception>
#include <string>
#include <vector>

#include "gui-win32/main_window.h"
#include "gui-win32/texts.h"
#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/settings_folders.h"
#include "platform/version.h"
#include "platform/wide_path.h"

namespace {

constexpr int kExitHomeMissing = 2;
constexpr int kExitUsage = 64;

std::string usageText() {
    return "Usage: kolmar [--home DIR]\n"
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
           "The window's texts are Czech when the Windows interface is Czech and English otherwise.\n"
           "\n"
           "Exit status:\n"
           "  0   the window was closed\n"
           "  2   the folder given with --home is missing\n"
           "  64  wrong options\n";
}

// A window program has no console of its own: the text goes to the standard output it was
// given (a terminal or a pipe), else into a box.
void tell(const std::string& utf8, bool error) {
    const HANDLE output = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (output && output != INVALID_HANDLE_VALUE &&
        WriteFile(output, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr))
        return;
    MessageBoxW(nullptr, kolmar::platform::wideFromUtf8(utf8).c_str(), L"kolmar",
                (error ? MB_ICONSTOP : MB_ICONINFORMATION) | MB_OK);
}

void reportError(const std::string& message) {
    tell("kolmar: " + kolmar::platform::ansiToUtf8(kolmar::messageForDisplay(message)) + "\n", true);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(kolmar::platform::utf8FromWide(argv[i]));
    LocalFree(argv);

    std::string home;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            tell(usageText(), false);
            return 0;
        }
        if (argument == "--version") {
            tell(kolmar::platform::versionText("kolmar"), false);
            return 0;
        }
        if (argument == "--home" && i + 1 < arguments.size()) {
            try {
                home = kolmar::platform::homeFolderFromArgument(arguments[++i]);
            } catch (const std::exception& error) {
                reportError(error.what());
                return kExitHomeMissing;
            }
        } else {
            reportError(argument == "--home" ? "Option --home needs a value (see --help)"
                                             : "Unknown option " + argument + " (see --help)");
            return kExitUsage;
        }
    }

    // The folder dialog is a shell object, made in a single-threaded apartment.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    int status = 0;
    {
        kolmar::win32::MainWindow window(home);
        window.show(showCommand);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (!window.handle() || !IsDialogMessageW(window.handle(), &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        status = static_cast<int>(message.wParam);
    }
    CoUninitialize();
    return status;
}
