// SPDX-License-Identifier: GPL-3.0-or-later
// kolmar.exe: the Windows desktop window of the converter.

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/window_options.h"
#include "gui-win32/main_window.h"
#include "gui-win32/texts.h"
#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/version.h"
#include "platform/wide_path.h"

namespace {

// The window system's part of the --help text.
constexpr kolmar::app::WindowSystemHelp kWindowSystemHelp{
    "", "The window's texts are Czech when the Windows interface is Czech and English otherwise.\n", ""};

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

    const kolmar::app::WindowOptions options = kolmar::app::parseWindowOptions(arguments);
    switch (options.request) {
    case kolmar::app::WindowOptions::Request::Help:
        tell(kolmar::app::windowUsageText(kWindowSystemHelp), false);
        return 0;
    case kolmar::app::WindowOptions::Request::Version:
        tell(kolmar::platform::versionText("kolmar"), false);
        return 0;
    case kolmar::app::WindowOptions::Request::Refused:
        reportError(options.error);
        return options.exitStatus;
    case kolmar::app::WindowOptions::Request::OpenWindow:
        break;
    }

    // The folder dialog is a shell object, made in a single-threaded apartment.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    int status = 0;
    {
        kolmar::win32::MainWindow window(options.home);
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
