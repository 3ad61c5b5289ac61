// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversions between the program's texts and what Qt shows.

#include <QString>
#include <exception>
#include <string>

namespace kolmar::gui {

// A text in the ANSI code page (database texts, error messages).
QString fromAnsi(const std::string& text);
std::string toAnsi(const QString& text);
// A path, in the file system's spelling, and back.
QString fromPath(const std::string& path);
std::string toPath(const QString& text);

// The text of the error box for an error: its message with a full stop and, when it is a
// file's failure, a second line with the file and the reason.
QString errorBoxText(const std::exception& error);

// A caption or prompt of the program itself (Czech, Windows-1250).
QString fromProgramText(const std::string& text);

}  // namespace kolmar::gui
