// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the terminal front end asks of the system's console: whether a standard stream is a
// terminal, and typing that is not shown (a password).

namespace kolmar::platform {

enum class StandardStream { Input, Error };

// True when the stream is a terminal (a console window on Windows).
bool isTerminal(StandardStream stream);

// While it lives, what is typed on the standard input is not shown; a stream that is not a
// terminal is left as it is.
class HiddenTyping {
public:
    HiddenTyping();
    ~HiddenTyping();
    HiddenTyping(const HiddenTyping&) = delete;
    HiddenTyping& operator=(const HiddenTyping&) = delete;

private:
    bool hidden_ = false;
    unsigned long saved_[16] = {};  // the terminal's settings before (termios, console mode)
};

}  // namespace kolmar::platform
