// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's English texts, shared by the window and the terminal program: the texts are
// written in Czech, and outside a Czech locale they are shown through the English
// translation compiled into the program. Uses Qt Core only.

#include <QLocale>

class QTranslator;

namespace kolmar::gui {

// True when the first language the user asks for in `locale` is Czech.
bool isCzech(const QLocale& locale);

// The English translation, loaded on first use; null when it cannot be loaded.
QTranslator* englishTranslation();

}  // namespace kolmar::gui
