#pragma once
// Conversions between the program's texts and what Qt shows.

#include <QString>
#include <string>

namespace kolmar::gui {

// A text in the ANSI code page (paths, database texts, error messages).
QString fromAnsi(const std::string& text);
std::string toAnsi(const QString& text);

// A caption or prompt of the program itself (Czech, Windows-1250).
QString fromProgramText(const std::string& text);

}  // namespace kolmar::gui
