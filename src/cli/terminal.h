// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What kolmar-cli shows and asks on the terminal: the progress of the passes on standard
// error and the database login.

#include <exception>
#include <optional>
#include <string>

#include "app/form.h"

namespace kolmar::cli {

// Draws the form's progress panel on standard error: the pass caption, a bar and the
// percentage. Redraws only when the caption or the whole percentage changes.
class ProgressDisplay {
public:
    ProgressDisplay(const app::FormControls& controls, bool enabled);
    void update();
    void finish();  // ends the line of the last pass

private:
    const app::FormControls& controls_;
    bool enabled_;
    bool interactive_;
    std::string caption_;
    int percent_ = -1;
};

// Asks "Jméno:" and "Heslo:" (without echo) on the terminal, in its language (English:
// "User name:", "Password:"); empty optional at end of input.
std::optional<jet::Login> askLoginOnTerminal(const std::string& connectionName);

// The first line of a password file, without its line end; raises kolmar::Error naming the
// file when it cannot be read.
std::string readPasswordFile(const std::string& path);

// A text of the program (ANSI) as the terminal shows it (UTF-8), its control characters
// (a NUL or an escape sequence in a settings value, a database text) written as \xNN or
// \u00NN so that they neither vanish nor act on the terminal.
std::string forTerminal(const std::string& ansiText);
// A path (in the file system's spelling) as the terminal shows it, escaped likewise.
std::string pathForTerminal(const std::string& path);
// An error as the terminal shows it after "kolmar-cli: ": a file's failure as
// "PATH: summary: reason.", any other error as its message with a full stop.
std::string errorForTerminal(const std::exception& error);
// A caption or prompt text of the form (Windows-1250) as the terminal shows it, in the
// terminal's language.
std::string programTextForTerminal(const std::string& text);

}  // namespace kolmar::cli
