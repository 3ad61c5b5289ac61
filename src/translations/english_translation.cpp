// SPDX-License-Identifier: GPL-3.0-or-later
#include "translations/english_translation.h"

#include <QString>
#include <QStringList>
#include <QTranslator>

namespace kolmar::gui {

bool isCzech(const QLocale& locale) {
    const QStringList languages = locale.uiLanguages();
    const QLocale first = languages.isEmpty() ? locale : QLocale(languages.first());
    return first.language() == QLocale::Czech;
}

QTranslator* englishTranslation() {
    // Lives as long as the program: an installed translator must outlive the application.
    static QTranslator* const translator = [] {
        auto* loaded = new QTranslator;
        if (loaded->load(QStringLiteral(":/translations/kolmar_en.qm"))) return loaded;
        delete loaded;
        return static_cast<QTranslator*>(nullptr);
    }();
    return translator;
}

}  // namespace kolmar::gui
