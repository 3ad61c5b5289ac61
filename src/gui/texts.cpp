#include "gui/texts.h"

#include "platform/code_page.h"

namespace kolmar::gui {

QString fromAnsi(const std::string& text) { return QString::fromStdString(platform::ansiToUtf8(text)); }

std::string toAnsi(const QString& text) { return platform::utf8ToAnsi(text.toStdString()); }

QString fromProgramText(const std::string& text) {
    return QString::fromStdString(platform::programTextToUtf8(text));
}

}  // namespace kolmar::gui
