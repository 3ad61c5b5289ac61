// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/login_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "gui/texts.h"
#include "platform/code_page.h"

namespace kolmar::gui {

namespace {
constexpr int kMaxLoginLength = 31;
// Room beside the caption in the title bar for the window system's icon and buttons, in
// average character widths of the dialog's font.
constexpr int kTitleBarRoomCharacters = 24;
}

LoginDialog::LoginDialog(const QString& connectionName, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Přihlášení k databázi"));
    setModal(true);

    auto* caption = new QLabel(tr("Databáze:"), this);
    database_ = new QLabel(connectionName, this);
    auto* userLabel = new QLabel(tr("&Jméno:"), this);
    user_ = new QLineEdit(this);
    user_->setMaxLength(kMaxLoginLength);
    userLabel->setBuddy(user_);
    auto* passwordLabel = new QLabel(tr("&Heslo:"), this);
    password_ = new QLineEdit(this);
    password_->setMaxLength(kMaxLoginLength);
    password_->setEchoMode(QLineEdit::Password);
    passwordLabel->setBuddy(password_);

    ok_ = new QPushButton(tr("&OK"), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(tr("Zrušit"), this);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);  // Esc rejects as well

    auto* grid = new QGridLayout(this);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(database_, 0, 1);
    grid->addWidget(userLabel, 1, 0);
    grid->addWidget(user_, 1, 1);
    grid->addWidget(passwordLabel, 2, 0);
    grid->addWidget(password_, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // Wide enough for its caption in the title bar.
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    setMinimumWidth(title.horizontalAdvance(windowTitle()) + fontMetrics().averageCharWidth() * kTitleBarRoomCharacters);

    user_->setFocus();
}

std::optional<jet::Login> LoginDialog::ask(const std::string& connectionName, QWidget* parent) {
    LoginDialog dialog(fromAnsi(connectionName), parent);
    dialog.adjustSize();
    // In the middle of the screen the window is on.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return jet::Login{toAnsi(dialog.user_->text()), toAnsi(dialog.password_->text())};
}

}  // namespace kolmar::gui
