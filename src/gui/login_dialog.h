// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The database login dialog: asked on every opening of the connection.

#include <QDialog>
#include <optional>

#include "jet/store/database.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kolmar::gui {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(const QString& connectionName, QWidget* parent = nullptr);

    QLineEdit* userEdit() const { return user_; }
    QLineEdit* passwordEdit() const { return password_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* databaseLabel() const { return database_; }

    // Shows the dialog modally, centred on the screen; an empty optional means Cancel.
    static std::optional<jet::Login> ask(const std::string& connectionName, QWidget* parent);

private:
    QLabel* database_;
    QLineEdit* user_;
    QLineEdit* password_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace kolmar::gui
