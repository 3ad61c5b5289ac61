// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window tests share: the one application, the handling of modal boxes, an
// installation of the region fixture (tests/fixtures/region) and screenshots of the states.

#include <QString>
#include <filesystem>
#include <functional>
#include <string>

#include "support/test_support.h"

class QMessageBox;
class QWidget;

namespace kolmar::gui {
class MainWindow;
}

namespace kolmar::gui::test {

// One application for the whole test program. It is never destroyed: Qt's window system
// objects must not be torn down by the exit handlers after the tests.
void makeApplication();

// Runs `action` on the next modal widget that appears (the login dialog, a message box).
void onNextModal(std::function<void(QWidget*)> action);
// Runs `check` on the next message box that appears, then closes it with OK.
void onNextMessage(std::function<void(QMessageBox*)> check);
// Accepts the next login dialog with OK, then runs `then` while the run goes on.
void acceptNextLogin(std::function<void()> then = {});

// A program folder whose kolmar.ini names no existing folder, and the two folders of the files.
struct Installation {
    kolmar::test::TempDir root;
    std::filesystem::path exeDir = root / "program";
    std::filesystem::path ndFolder = root / "nd";
    std::filesystem::path xpFolder = root / "xp";
    Installation();
    void putFixture();
    // Where a run keeps X-Plane's files of the X-Plane folder.
    std::filesystem::path originals() const;
};

// Types `folder` into the prompt and confirms it.
void confirm(MainWindow& window, const std::filesystem::path& folder);
// Shows the window and confirms the installation's two folders, so that Start is enabled.
void showReady(MainWindow& window, const Installation& setup);

// Waits (at most 10 s) for the window to close, as it does when a run has ended; whether it did.
bool closesAfterTheRun(QWidget& window);

// Writes the picture of `widget` as NAME.png into the tests' screenshot folder; on a screen
// scaled by 2 as NAME-scale2.png.
void saveScreenshot(QWidget& widget, const std::string& name);

}  // namespace kolmar::gui::test
