// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal_input.h"

#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace kolmar::platform {

static_assert(sizeof(termios) <= sizeof(unsigned long[16]), "the saved settings hold a termios");

bool isTerminal(StandardStream stream) {
    return ::isatty(stream == StandardStream::Input ? STDIN_FILENO : STDERR_FILENO) == 1;
}

HiddenTyping::HiddenTyping() {
    termios saved{};
    hidden_ = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (!hidden_) return;
    std::memcpy(saved_, &saved, sizeof saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
}

HiddenTyping::~HiddenTyping() {
    if (!hidden_) return;
    termios saved{};
    std::memcpy(&saved, saved_, sizeof saved);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace kolmar::platform
