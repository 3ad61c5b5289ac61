// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "cli/terminal_language.h"
#include "platform/code_page.h"
#include "platform/paths.h"
#include "platform/error.h"
#include "platform/escaped_text.h"
#include "platform/terminal_input.h"

namespace kolmar::cli {

namespace {

constexpr int kBarWidth = 30;

std::string readLine(std::istream& in, bool& gotLine) {
    std::string line;
    gotLine = static_cast<bool>(std::getline(in, line));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// A caption of the login dialog, as the terminal asks it: "Databáze:", "&Jméno:", "&Heslo:"
// in the terminal's language, without the mark of the dialog's keyboard shortcut.
std::string loginCaption(const char* czech) {
    std::string caption = inTerminalLanguage("kolmar::gui::LoginDialog", czech);
    std::erase(caption, '&');
    return caption;
}

}  // namespace

ProgressDisplay::ProgressDisplay(const app::FormControls& controls, bool enabled)
    : controls_(controls), enabled_(enabled), interactive_(platform::isTerminal(platform::StandardStream::Error)) {}

void ProgressDisplay::update() {
    if (!enabled_ || !controls_.Panel3Visible) return;
    int percent = controls_.gaugePercent();
    bool newPass = controls_.Label3 != caption_;
    if (!newPass && percent == percent_) return;
    if (newPass && !caption_.empty()) {
        if (interactive_) std::cerr << '\n';
    }
    caption_ = controls_.Label3;
    percent_ = percent;
    std::string caption = programTextForTerminal(caption_);
    if (interactive_) {
        int filled = percent * kBarWidth / 100;
        std::cerr << '\r' << caption << " [" << std::string(filled, '#') << std::string(kBarWidth - filled, '.')
                  << "] " << percent << " %" << std::flush;
    } else if (newPass) {
        std::cerr << caption << '\n' << std::flush;
    }
}

void ProgressDisplay::finish() {
    if (enabled_ && interactive_ && !caption_.empty()) std::cerr << '\n' << std::flush;
    caption_.clear();
    percent_ = -1;
}

std::optional<jet::Login> askLoginOnTerminal(const std::string& connectionName) {
    std::cerr << loginCaption("Databáze:") << ' ' << forTerminal(connectionName) << '\n';
    std::cerr << loginCaption("&Jméno:") << ' ' << std::flush;
    bool gotLine = false;
    std::string user = readLine(std::cin, gotLine);
    if (!gotLine) return std::nullopt;

    std::cerr << loginCaption("&Heslo:") << ' ' << std::flush;
    std::string password;
    {
        const platform::HiddenTyping hidden;
        password = readLine(std::cin, gotLine);
    }
    std::cerr << '\n';
    if (!gotLine) return std::nullopt;
    return jet::Login{platform::utf8ToAnsi(user), platform::utf8ToAnsi(password)};
}

std::string readPasswordFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const std::string reason = systemReason(errno);
        throw FileError("Cannot read the password file " + platform::pathText(path) + ": " + reason, path, reason,
                        "Cannot read the password file");
    }
    bool gotLine = false;
    std::string password = readLine(in, gotLine);
    return platform::utf8ToAnsi(password);
}

std::string forTerminal(const std::string& ansiText) { return platform::withControlsEscaped(platform::ansiToUtf8(ansiText)); }

std::string pathForTerminal(const std::string& path) { return platform::withControlsEscaped(platform::pathToUtf8(path)); }

std::string errorForTerminal(const std::exception& error) {
    // The file's name and the reason are the file system's and the system's texts (UTF-8).
    if (const auto* fileError = dynamic_cast<const FileError*>(&error))
        return platform::withControlsEscaped(fileError->file()) + ": " + forTerminal(fileError->summary()) + ": " +
               platform::withControlsEscaped(messageForDisplay(fileError->reason()));
    return forTerminal(messageForDisplay(error.what()));
}

std::string programTextForTerminal(const std::string& text) {
    return inTerminalLanguage("kolmar::app::TForm1", platform::programTextToUtf8(text));
}

}  // namespace kolmar::cli
