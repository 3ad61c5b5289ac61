// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/translation.h"

#include <QCoreApplication>
#include <QTranslator>

#include "gui/texts.h"

namespace kolmar::gui {

namespace {

// The translation context of the form's captions and prompts, which the form keeps in
// Windows-1250 and the window translates when it shows them.
constexpr char kFormContext[] = "kolmar::app::TForm1";

// The form's texts, listed for the translation tools.
[[maybe_unused]] constexpr const char* kFormTexts[] = {
    QT_TRANSLATE_NOOP("kolmar::app::TForm1", "Přenos Airways"),
    QT_TRANSLATE_NOOP("kolmar::app::TForm1", "Přenos NDB+VOR"),
    QT_TRANSLATE_NOOP("kolmar::app::TForm1", "Přenos ILS"),
    QT_TRANSLATE_NOOP("kolmar::app::TForm1", "Přenos FIX"),
    QT_TRANSLATE_NOOP("kolmar::app::TForm1", "Zadej cestu na databázi Wilco"),
};

bool isCzech(const QLocale& locale) {
    const QStringList languages = locale.uiLanguages();
    const QLocale first = languages.isEmpty() ? locale : QLocale(languages.first());
    return first.language() == QLocale::Czech;
}

QTranslator& englishTranslator() {
    static QTranslator* translator = new QTranslator;  // lives as long as the application
    return *translator;
}

}  // namespace

bool useLanguageOf(const QLocale& locale) {
    QTranslator& english = englishTranslator();
    QCoreApplication::removeTranslator(&english);
    if (isCzech(locale)) return true;
    if (english.isEmpty() && !english.load(QStringLiteral(":/translations/kolmar_en.qm"))) return false;
    return QCoreApplication::installTranslator(&english);
}

QString formText(const std::string& text) {
    if (text.empty()) return {};
    return QCoreApplication::translate(kFormContext, fromProgramText(text).toUtf8().constData());
}

}  // namespace kolmar::gui
