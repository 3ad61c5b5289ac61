// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal's language, as the window's: the program's texts are Czech in a Czech locale
// and English in any other, from the window's translation (translations/english_translation.h).

#include <string>

namespace kolmar::cli {

// The text `czech` (UTF-8) of the translation context `context` in the language of the
// user's locale (LC_ALL, LC_MESSAGES, LANG), as UTF-8. A program built without Qt shows the
// Czech texts.
std::string inTerminalLanguage(const char* context, const std::string& czech);

}  // namespace kolmar::cli
