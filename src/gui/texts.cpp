// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/texts.h"

#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/paths.h"

namespace kolmar::gui {

QString fromAnsi(const std::string& text) { return QString::fromStdString(platform::ansiToUtf8(text)); }

std::string toAnsi(const QString& text) { return platform::utf8ToAnsi(text.toStdString()); }

QString fromPath(const std::string& path) { return QString::fromStdString(platform::pathToUtf8(path)); }

std::string toPath(const QString& text) { return platform::pathFromUtf8(text.toStdString()); }

QString errorBoxText(const std::exception& error) {
    QString text = fromAnsi(messageForDisplay(error.what()));
    // The file's name and the reason are the file system's and the system's texts (UTF-8).
    if (const auto* fileError = dynamic_cast<const FileError*>(&error))
        text += '\n' + QString::fromStdString(messageForDisplay(fileError->file() + ": " + fileError->reason()));
    return text;
}

QString fromProgramText(const std::string& text) {
    return QString::fromStdString(platform::programTextToUtf8(text));
}

}  // namespace kolmar::gui
