// SPDX-License-Identifier: GPL-3.0-or-later
// press-start: drives the window kolmar.exe as a user does, through its controls' messages.
// Waits for the window, presses Start once it is enabled (BM_CLICK), answers the login dialog
// with the user Admin and no password, and closes each message box with OK, writing its text
// (UTF-8) to the standard output after "box: ". Ends when the window has closed; an error box
// leaves the window open, so that a run that fails ends in the wait's timeout.
//
//   press-start [SECONDS [PAUSE_MS]]
// SECONDS: how long to wait for the window to close (default 120); PAUSE_MS: how long each
// dialog stays open before it is answered (default 0), so that a person or a screenshot sees it.
// Exit status: 0 the window closed, 1 it did not appear or did not close in time.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kMainWindowClass[] = L"KolmarMainWindow";
constexpr int kStartId = 1001;      // the window's Start (src/gui-win32/main_window.cpp)
constexpr int kLoginUserId = 104;   // the login dialog's user name (src/gui-win32/resource.h)
constexpr int kMessageTextId = 0xFFFF;  // the text of a message box
constexpr DWORD kPollMs = 100;

std::string utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::wstring text(HWND control) {
    wchar_t buffer[8192] = {};
    SendMessageTimeoutW(control, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, nullptr);
    return buffer;
}

struct Search {
    DWORD process;
    std::vector<HWND> dialogs;
};

// The dialogs (window class #32770) of the process: the login dialog and the message boxes.
BOOL CALLBACK collectDialog(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (process == search->process && IsWindowVisible(window) && std::wstring(className) == L"#32770")
        search->dialogs.push_back(window);
    return TRUE;
}

void answer(HWND dialog, DWORD pause) {
    Sleep(pause);
    if (HWND user = GetDlgItem(dialog, kLoginUserId)) {
        SendMessageW(user, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Admin"));
        std::printf("login: Admin\n");
    } else {
        std::printf("box: %s\n", utf8(text(GetDlgItem(dialog, kMessageTextId))).c_str());
    }
    std::fflush(stdout);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const ULONGLONG deadline = GetTickCount64() + (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 120) * 1000;
    const DWORD pause = argc > 2 ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) : 0;
    HWND window = nullptr;
    while (!(window = FindWindowW(kMainWindowClass, nullptr))) {
        if (GetTickCount64() > deadline) {
            std::printf("the window did not appear\n");
            return 1;
        }
        Sleep(kPollMs);
    }
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    bool pressed = false;
    std::vector<HWND> answered;
    while (IsWindow(window)) {
        if (GetTickCount64() > deadline) {
            std::printf("the window did not close in time\n");
            return 1;
        }
        HWND start = GetDlgItem(window, kStartId);
        if (!pressed && start && IsWindowEnabled(start)) {
            PostMessageW(start, BM_CLICK, 0, 0);
            pressed = true;
            std::printf("pressed Start\n");
            std::fflush(stdout);
        }
        std::erase_if(answered, [](HWND dialog) { return !IsWindow(dialog); });  // closed: its handle may come again
        Search search{process, {}};
        EnumWindows(collectDialog, reinterpret_cast<LPARAM>(&search));
        for (HWND dialog : search.dialogs) {
            bool seen = false;
            for (HWND done : answered) seen = seen || done == dialog;
            if (seen) continue;
            answered.push_back(dialog);
            answer(dialog, pause);
        }
        Sleep(kPollMs);
    }
    return 0;
}
