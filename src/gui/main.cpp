// kolmar: the desktop window of the converter.

#include <QApplication>

#include "gui/main_window.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    kolmar::gui::MainWindow window;
    window.show();
    return application.exec();
}
