// SPDX-License-Identifier: GPL-3.0-or-later
// kolmar-bench-window HOME: one conversion run through the desktop window, as a user makes it:
// the window is shown (its start-up check reads HOME/kolmar.ini), Start is clicked, the login
// dialog is answered with OK, and the run ends with the window closing. Prints the time from
// the click to the closing and the time of each step, like kolmar-cli --timings. Without a
// display it runs on Qt's offscreen platform.

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

#include "gui/login_dialog.h"
#include "gui/main_window.h"

namespace {

void printSeconds(const std::string& what, double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    std::cerr << "Time of " << what << ": " << text << " s\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: kolmar-bench-window HOME\n";
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    kolmar::gui::MainWindow window(argv[1]);
    window.show();
    QApplication::processEvents();
    if (!window.startButton()->isEnabled()) {
        std::cerr << "kolmar-bench-window: the window did not find nd.mdb and earth_nav.dat from " << argv[1]
                  << "/kolmar.ini\n";
        return 2;
    }

    // The login dialog is answered with OK; an error box (the stop icon) ends the benchmark run,
    // and the box that says what a finished run did is closed as a user would close it.
    std::string error;
    QTimer answer;
    answer.setInterval(1);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* login = qobject_cast<kolmar::gui::LoginDialog*>(modal)) {
            login->okButton()->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->icon() == QMessageBox::Critical) error = box->text().toStdString();
            box->accept();
        }
    });
    answer.start();

    QElapsedTimer clock;
    double runSeconds = -1;
    QObject::connect(&application, &QApplication::lastWindowClosed, [&] { runSeconds = clock.nsecsElapsed() / 1e9; });
    QTimer::singleShot(0, [&] {
        clock.start();
        window.startButton()->click();
        if (window.form().stepTimes().size() < 8 || !error.empty()) {
            std::cerr << "kolmar-bench-window: the run failed: " << error << "\n";
            QApplication::exit(1);
        }
    });
    const int status = QApplication::exec();
    if (status != 0) return status;

    for (const auto& step : window.form().stepTimes()) printSeconds(step.step, step.seconds);
    printSeconds("the window run", runSeconds);
    return 0;
}
