// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "gui/login_dialog.h"
#include "gui/main_window.h"

namespace kolmar::gui::test {

namespace fs = std::filesystem;

void makeApplication() {
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

void onNextModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start(10);
}

void onNextMessage(std::function<void(QMessageBox*)> check) {
    onNextModal([check](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(message, nullptr);
        check(message);
        message->button(QMessageBox::Ok)->click();
    });
}

void acceptNextLogin(std::function<void()> then) {
    onNextModal([then](QWidget* modal) {
        auto* login = qobject_cast<LoginDialog*>(modal);
        ASSERT_NE(login, nullptr);
        QTest::mouseClick(login->okButton(), Qt::LeftButton);
        if (then) then();
    });
}

Installation::Installation() {
    fs::create_directories(exeDir);
    fs::create_directories(ndFolder);
    fs::create_directories(xpFolder);
    kolmar::test::writeFile(exeDir / "kolmar.ini", "[Main]\nCestaND=" + (root / "none").string() + "\nCestaXP=" +
                                                       (root / "none").string() + "\n");
}

void Installation::putFixture() {
    fs::copy_file(kolmar::test::fixture("region/nd.mdb"), ndFolder / "nd.mdb");
    fs::copy_file(kolmar::test::fixture("region/earth_nav.dat"), xpFolder / "earth_nav.dat");
    fs::permissions(ndFolder / "nd.mdb", fs::perms::owner_read | fs::perms::owner_write);
}

fs::path Installation::originals() const { return kolmar::test::originalsFolder(exeDir, xpFolder.string() + "/"); }

void confirm(MainWindow& window, const fs::path& folder) {
    window.dirEdit()->clear();
    QTest::keyClicks(window.dirEdit(), QString::fromStdString(folder.string()));
    QTest::mouseClick(window.dirbButton(), Qt::LeftButton);
}

void showReady(MainWindow& window, const Installation& setup) {
    window.show();
    confirm(window, setup.xpFolder);
    confirm(window, setup.ndFolder);
}

bool closesAfterTheRun(QWidget& window) {
    return QTest::qWaitFor([&window] { return !window.isVisible(); }, 10000);
}

void saveScreenshot(QWidget& widget, const std::string& name) {
    const fs::path folder = KOLMAR_SCREENSHOT_DIR;
    fs::create_directories(folder);
    const bool scaled = qApp->devicePixelRatio() > 1.5;
    const fs::path file = folder / (name + (scaled ? "-scale2" : "") + ".png");
    ASSERT_TRUE(widget.grab().save(QString::fromStdString(file.string()))) << file;
}

}  // namespace kolmar::gui::test
