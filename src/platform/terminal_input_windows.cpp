// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the console's input mode without ENABLE_ECHO_INPUT hides what is typed.
#include "platform/terminal_input.h"

#include <windows.h>

#include <io.h>

#include <cstdio>

namespace kolmar::platform {

bool isTerminal(StandardStream stream) {
    return _isatty(_fileno(stream == StandardStream::Input ? stdin : stderr)) != 0;
}

HiddenTyping::HiddenTyping() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    hidden_ = input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode);
    if (!hidden_) return;
    saved_[0] = mode;
    SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
}

HiddenTyping::~HiddenTyping() {
    if (hidden_) SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), static_cast<DWORD>(saved_[0]));
}

}  // namespace kolmar::platform
