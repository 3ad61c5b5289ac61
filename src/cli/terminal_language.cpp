// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_language.h"

#if KOLMAR_CLI_TRANSLATED
#include <QString>
#include <QTranslator>

#include "translations/english_translation.h"
#endif

namespace kolmar::cli {

std::string inTerminalLanguage([[maybe_unused]] const char* context, const std::string& czech) {
#if KOLMAR_CLI_TRANSLATED
    static QTranslator* const english = gui::isCzech(QLocale::system()) ? nullptr : gui::englishTranslation();
    if (english) {
        const QString translated = english->translate(context, czech.c_str());
        if (!translated.isEmpty()) return translated.toStdString();
    }
#endif
    return czech;
}

}  // namespace kolmar::cli
