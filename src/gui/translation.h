// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's language. Its texts are written in Czech, the program's own language, and
// shown as they are in a Czech locale; in any other locale they are shown in English, from
// the translation compiled into the program.

#include <QLocale>
#include <QString>
#include <string>

namespace kolmar::gui {

// Makes the window's texts those of `locale`: the Czech texts for Czech, with Qt's own texts
// (file dialog, message boxes) in Czech too where Qt's translations are installed (Debian
// package qt6-translations-l10n); English otherwise. Widgets made afterwards show the texts.
// Returns false when the English translation could not be loaded (the Czech texts then stay).
bool useLanguageOf(const QLocale& locale);

// A caption or prompt of the form (Windows-1250 Czech) in the window's language.
QString formText(const std::string& text);

}  // namespace kolmar::gui
