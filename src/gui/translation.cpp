// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "translations/english_translation.h"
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

// Qt's own texts (the buttons and labels of the file dialog and the message boxes) in Czech,
// from the translations installed with Qt.
QTranslator& qtCzechTranslator() {
    static QTranslator* translator = new QTranslator;  // lives as long as the application
    return *translator;
}

}  // namespace

bool useLanguageOf(const QLocale& locale) {
    QTranslator* english = englishTranslation();
    QTranslator& qtCzech = qtCzechTranslator();
    if (english) QCoreApplication::removeTranslator(english);
    QCoreApplication::removeTranslator(&qtCzech);
    if (isCzech(locale)) {
        if (qtCzech.isEmpty())
            (void)qtCzech.load(QStringLiteral("qtbase_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        if (!qtCzech.isEmpty()) QCoreApplication::installTranslator(&qtCzech);
        return true;
    }
    return english && QCoreApplication::installTranslator(english);
}

QString formText(const std::string& text) {
    if (text.empty()) return {};
    return QCoreApplication::translate(kFormContext, fromProgramText(text).toUtf8().constData());
}

}  // namespace kolmar::gui
