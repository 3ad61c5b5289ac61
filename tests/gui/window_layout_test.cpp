// SPDX-License-Identifier: GPL-3.0-or-later
// The window's states as a user sees them, in Czech and in English: laid out inside the
// screen, no text cut, the progress panel below the folders, nothing below Start, names for
// screen readers; each state is also written as a picture into the screenshot folder. The
// suite runs on Qt's offscreen screen, and once more (ctest) on a screen of 1024 x 768 pixels
// scaled by 2.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "gui/login_dialog.h"
#include "gui/main_window.h"
#include "gui/path_label.h"
#include "gui/translation.h"
#include "window_test_support.h"

namespace {

using kolmar::gui::LoginDialog;
using kolmar::gui::MainWindow;
using kolmar::gui::test::acceptNextLogin;
using kolmar::gui::test::closesAfterTheRun;
using kolmar::gui::test::confirm;
using kolmar::gui::test::Installation;
using kolmar::gui::test::onNextMessage;
using kolmar::gui::test::onNextModal;
using kolmar::gui::test::saveScreenshot;
using kolmar::gui::test::showReady;
using kolmar::test::writeFile;
namespace fs = std::filesystem;

enum class Language { Czech, English };

std::string suffix(Language language) { return language == Language::Czech ? "cs" : "en"; }

// The Flight Simulator and X-Plane folders as kolmar.ini names them, with the files in place,
// so that the window is ready at start-up.
struct ReadyInstallation : Installation {
    ReadyInstallation() {
        const fs::path database = root / "FS9" / "feelthere" / "nd";
        const fs::path defaultData = root / "X-Plane 10" / "Resources" / "default data";
        fs::create_directories(database);
        fs::create_directories(defaultData);
        fs::copy_file(kolmar::test::fixture("region/nd.mdb"), database / "nd.mdb");
        fs::permissions(database / "nd.mdb", fs::perms::owner_read | fs::perms::owner_write);
        fs::copy_file(kolmar::test::fixture("region/earth_nav.dat"), defaultData / "earth_nav.dat");
        writeFile(exeDir / "kolmar.ini", "[Main]\nCestaND=" + (root / "FS9").string() +
                                             "\nCestaXP=" + (root / "X-Plane 10").string() + "\n");
    }
};

// The window's geometry as a user needs it: on the screen and centred in it, Start inside
// it with no control below it, the progress panel clear of the folder rows, and no text cut.
void expectLaidOut(MainWindow& window) {
    QApplication::processEvents();
    const QRect screen = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(screen.contains(frame)) << "window " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);

    QPushButton* start = window.startButton();
    const QRect startOnScreen(start->mapToGlobal(QPoint(0, 0)), start->size());
    EXPECT_TRUE(screen.contains(startOnScreen)) << "Start at " << startOnScreen.x() << "," << startOnScreen.y();
    const QRect belowStart(start->x(), start->geometry().bottom() + 1, start->width(), window.height());
    for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child == start) continue;
        EXPECT_FALSE(child->geometry().intersects(belowStart)) << child->metaObject()->className() << " below Start";
        EXPECT_TRUE(window.rect().contains(child->geometry())) << child->metaObject()->className() << " outside";
    }
    if (window.panel3()->isVisible()) {
        for (QWidget* row : {static_cast<QWidget*>(window.caption1()), static_cast<QWidget*>(window.label1()),
                             static_cast<QWidget*>(window.caption2()), static_cast<QWidget*>(window.label2())}) {
            EXPECT_FALSE(row->isVisible() && window.panel3()->geometry().intersects(row->geometry()));
        }
    }

    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        const int room = label->contentsRect().width();
        if (label->wordWrap())
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        else
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), room) << label->text().toStdString();
    }
    EXPECT_GE(start->width(), start->sizeHint().width());
}

class WindowLayoutTest : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        kolmar::gui::test::makeApplication();
        ASSERT_TRUE(kolmar::gui::useLanguageOf(GetParam() == Language::Czech ? QLocale(QLocale::Czech, QLocale::Czechia)
                                                                           : QLocale(QLocale::English, QLocale::UnitedKingdom)));
    }
    void TearDown() override { kolmar::gui::useLanguageOf(QLocale(QLocale::Czech, QLocale::Czechia)); }
    bool czech() const { return GetParam() == Language::Czech; }
    std::string name(const std::string& state) const { return state + "-" + suffix(GetParam()); }
};

TEST_P(WindowLayoutTest, StartUpShowsTheFoldersWithTheirCaptions) {
    ReadyInstallation setup;
    MainWindow window(setup.exeDir.string());
    window.show();
    ASSERT_TRUE(window.startButton()->isEnabled());
    if (qApp->devicePixelRatio() > 1.5) {
        EXPECT_EQ(window.screen()->geometry().size(), QSize(512, 384));  // 1024 x 768 pixels
    }
    EXPECT_EQ(window.caption1()->text(), czech() ? QString::fromUtf8("Databáze FS Wilco:") : "Database of FS Wilco:");
    EXPECT_EQ(window.caption2()->text(), "X-Plane:");
    EXPECT_TRUE(window.label2()->path().endsWith("X-Plane 10/Resources/default data/"));
    EXPECT_TRUE(window.layoutLabel()->toolTip().startsWith(czech() ? "X-Plane 8 až 10" : "X-Plane 8 to 10"));
    expectLaidOut(window);
    saveScreenshot(window, name("startup"));
}

TEST_P(WindowLayoutTest, FolderQuestionSaysWhichFolderAndWhy) {
    Installation setup;
    setup.putFixture();
    MainWindow window(setup.exeDir.string());
    window.show();
    ASSERT_TRUE(window.questionLabel()->isVisible());
    EXPECT_EQ(window.questionLabel()->text(), czech() ? QString::fromUtf8("Složka X-Plane (ta, ve které je Resources):")
                                                      : "Folder of X-Plane (the one holding Resources):");
    expectLaidOut(window);
    saveScreenshot(window, name("folder-question-xplane"));

    // Return confirms the folder typed.
    window.dirEdit()->clear();
    QTest::keyClicks(window.dirEdit(), QString::fromStdString(setup.xpFolder.string()));
    QTest::keyClick(window.dirEdit(), Qt::Key_Return);
    ASSERT_TRUE(window.form().AskingForDatabase);
    EXPECT_EQ(window.questionLabel()->text(),
              czech() ? QString::fromUtf8("Složka databáze FS Wilco (ta, ve které leží nd.mdb):")
                      : "Folder of the FS Wilco database (the one where nd.mdb lies):");
    EXPECT_EQ(window.dirEdit()->accessibleName(), window.questionLabel()->text());
    expectLaidOut(window);
    saveScreenshot(window, name("folder-question-database"));
}

// Without kolmar.ini the notice says where to put it and what it holds, above the question.
TEST_P(WindowLayoutTest, MissingSettingsFileIsExplainedAboveTheQuestion) {
    Installation setup;
    setup.putFixture();
    fs::remove(setup.exeDir / "kolmar.ini");
    MainWindow window(setup.exeDir.string());
    window.show();
    ASSERT_TRUE(window.noticeLabel()->isVisible());
    EXPECT_TRUE(window.noticeLabel()->text().endsWith("\nCestaXP=~/X-Plane 12"));
    EXPECT_LT(window.noticeLabel()->geometry().bottom(), window.questionLabel()->geometry().top());
    expectLaidOut(window);
    saveScreenshot(window, name("missing-settings"));
}

// The chooser opens at the nearest folder that exists, titled by the question, with Qt's own
// texts in the window's language.
TEST_P(WindowLayoutTest, FolderChooserOpensAtTheNearestFolder) {
    Installation setup;
    MainWindow window(setup.exeDir.string());
    window.show();
    window.dirEdit()->setText(QString::fromStdString((setup.xpFolder / "Resources" / "default data").string()));
    QString title;
    QString folder;
    QStringList buttons;
    onNextModal([&](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        title = chooser->windowTitle();
        folder = chooser->directory().absolutePath();
        for (QPushButton* button : chooser->findChildren<QPushButton*>()) buttons << button->text();
        saveScreenshot(*chooser, name("folder-chooser"));
        chooser->reject();
    });
    window.dirEdit()->findChild<QAction*>("browse")->trigger();
    EXPECT_EQ(title, czech() ? QString::fromUtf8("Složka X-Plane (ta, ve které je Resources)")
                             : "Folder of X-Plane (the one holding Resources)");
    EXPECT_EQ(folder.toStdString(), setup.xpFolder.string());
    const bool qtCzechInstalled =
        QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_cs.qm");
    if (czech() && qtCzechInstalled) {
        EXPECT_TRUE(buttons.contains(QString::fromUtf8("Zrušit"))) << buttons.join(", ").toStdString();
    }
    if (!czech()) {
        EXPECT_TRUE(buttons.contains("Cancel")) << buttons.join(", ").toStdString();
    }
    EXPECT_EQ(window.dirEdit()->text().toStdString(), (setup.xpFolder / "Resources" / "default data").string());
}

// While a run goes (here while the login is asked), Start is disabled and the progress panel
// shows below the folders.
TEST_P(WindowLayoutTest, ProgressPanelShowsBelowTheFoldersDuringARun) {
    ReadyInstallation setup;
    MainWindow window(setup.exeDir.string());
    window.show();
    bool checked = false;
    acceptNextLogin([&] {
        kolmar::app::FormControls& controls = window.form().controls;
        controls.Panel3Visible = true;
        controls.Label3 = "P\xF8" "enos Airways";
        controls.gaugeMaximum = 200;
        controls.gaugeProgress = 84;
        window.render();
        EXPECT_TRUE(window.panel3()->isVisible());
        EXPECT_FALSE(window.startButton()->isEnabled());
        EXPECT_EQ(window.label3()->text(), czech() ? QString::fromUtf8("Přenos Airways") : "Converting airways");
        EXPECT_EQ(window.gauge1()->text(), "42 %");
        EXPECT_TRUE(window.label1()->isVisible());
        expectLaidOut(window);
        saveScreenshot(window, name("run-progress"));
        checked = true;
        onNextMessage([](QMessageBox*) {});  // the box of what the run did
    });
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Return);  // Return presses Start
    EXPECT_TRUE(closesAfterTheRun(window));
    EXPECT_TRUE(checked);
}

// Before the window closes, the box says which files the run wrote, with their lines, and
// what it changed in nd.mdb.
TEST_P(WindowLayoutTest, SuccessBoxNamesTheFilesWrittenAndTheDatabaseChange) {
    ReadyInstallation setup;
    MainWindow window(setup.exeDir.string());
    window.show();
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    acceptNextLogin([&] {
        onNextMessage([&](QMessageBox* box) {
            text = box->text();
            icon = box->icon();
            saveScreenshot(*box, name("success-box"));
        });
    });
    window.startButton()->click();
    EXPECT_TRUE(closesAfterTheRun(window));
    EXPECT_EQ(icon, QMessageBox::Information);
    const auto& written = window.form().state.written;
    ASSERT_EQ(written.size(), 3u);
    const QString folder = QString::fromStdString(window.form().state.XpPath);
    EXPECT_TRUE(text.startsWith((czech() ? QString::fromUtf8("Zapsáno do %1:\n") : QString("Written into %1:\n")).arg(folder)))
        << text.toStdString();
    for (const auto& file : written) {
        const QString name = QString::fromStdString(fs::path(file.path).filename().string());
        const QString line = "\n    " + (czech() ? QString::fromUtf8("%1 (řádků: %2)") : QString("%1 (%2 lines)")).arg(name).arg(file.lines);
        EXPECT_TRUE(text.contains(line)) << text.toStdString();
        EXPECT_EQ(file.path, (fs::path(folder.toStdString()) / name.toStdString()).string());
    }
    const QString database = QString::fromStdString(window.form().state.NdPath + "nd.mdb");
    const int keys = window.form().state.db.keys.recordCount();
    EXPECT_GT(keys, 0);
    EXPECT_TRUE(text.endsWith(czech() ? QString::fromUtf8("V %1 byla znovu vytvořena tabulka keys, klíčů úseků airways: %2.")
                                            .arg(database)
                                            .arg(keys)
                                      : QString("Table keys was made anew in %1, with %2 keys of airway segments.")
                                            .arg(database)
                                            .arg(keys)))
        << text.toStdString();
}

// In the X-Plane 11/12 layouts the box also counts what was left out and the fixes made for
// airway ends, as information, and names the report that lists the rows left out (the
// region's default data leaves nothing out and makes a fix for one airway end).
TEST_P(WindowLayoutTest, SuccessBoxCountsWhatTheNewerLayoutsLeftOut) {
    ReadyInstallation setup;
    const fs::path defaultData = setup.root / "X-Plane 10" / "Resources" / "default data";
    for (const char* name : {"earth_nav.dat", "earth_fix.dat", "earth_awy.dat"})
        fs::copy_file(kolmar::test::fixture(std::string("xp11-region/") + name), defaultData / name,
                      fs::copy_options::overwrite_existing);
    MainWindow window(setup.exeDir.string());
    window.show();
    QString text;
    QString notes;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    acceptNextLogin([&] {
        onNextMessage([&](QMessageBox* box) {
            text = box->text();
            notes = box->informativeText();
            icon = box->icon();
            saveScreenshot(*box, name("success-box-xplane11"));
        });
    });
    window.startButton()->click();
    EXPECT_TRUE(closesAfterTheRun(window));
    EXPECT_EQ(icon, QMessageBox::Information);
    const QString custom = QString::fromStdString((setup.root / "X-Plane 10" / "Custom Data").string()) + "/";
    EXPECT_TRUE(text.startsWith((czech() ? QString::fromUtf8("Zapsáno do %1:") : QString("Written into %1:")).arg(custom)))
        << text.toStdString();
    const QString report = QString::fromStdString(
        (kolmar::test::originalsFolder(setup.exeDir, custom.toStdString()) / "left_out.txt").string());
    EXPECT_EQ(notes, (czech() ? QString::fromUtf8("Vynecháno jako nevyřešené: fixy 0, navaidy 0, úseky airways 0; fixy "
                                                  "vytvořené pro konce airways: 1. To není chyba: X-Plane 11 a 12 "
                                                  "nepřijmou fix ani airway, které nelze přiřadit jedinému místu; které "
                                                  "řádky to jsou a proč, uvádí %1.")
                              : QString::fromUtf8("Left out as unresolved: 0 fixes, 0 navaids, 0 airway segments; fixes "
                                                  "made for airway ends: 1. This is no error: X-Plane 11 and 12 take no "
                                                  "fix or airway that cannot be given one place; %1 lists which rows "
                                                  "these are and why."))
                         .arg(report));
}

// A failed run shows the error box and leaves no progress panel; Start is there for another.
TEST_P(WindowLayoutTest, ErrorBoxAndNoPanelAfterAFailedRun) {
    ReadyInstallation setup;
    MainWindow window(setup.exeDir.string());
    window.show();
    QString text;
    onNextModal([&](QWidget* modal) {
        auto* login = qobject_cast<LoginDialog*>(modal);
        ASSERT_NE(login, nullptr);
        QTest::keyClicks(login->userEdit(), "pilot");
        QTest::mouseClick(login->okButton(), Qt::LeftButton);
        onNextMessage([&](QMessageBox* box) {
            text = box->text();
            saveScreenshot(*box, name("error-box"));
        });
    });
    window.startButton()->click();
    EXPECT_EQ(text, "Not a valid account name or password.");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.panel3()->isVisible());
    EXPECT_TRUE(window.startButton()->isEnabled());
    expectLaidOut(window);
    saveScreenshot(window, name("after-failed-run"));
}

// A run that fails inside a pass, after the panel showed its progress, leaves no panel: here
// the airway file cannot replace a folder of its name.
TEST_P(WindowLayoutTest, NoProgressPanelStaysAfterARunFailedInAPass) {
    ReadyInstallation setup;
    const fs::path airways = setup.root / "X-Plane 10" / "Resources" / "default data" / "earth_awy.dat";
    fs::create_directories(airways / "inside");
    MainWindow window(setup.exeDir.string());
    window.show();
    bool failed = false;
    acceptNextLogin([&] {
        onNextMessage([&](QMessageBox* box) {
            failed = box->icon() == QMessageBox::Critical;
            EXPECT_TRUE(box->text().contains("earth_awy.dat")) << box->text().toStdString();
        });
    });
    window.startButton()->click();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(window.form().running());
    EXPECT_FALSE(window.panel3()->isVisible());
    EXPECT_TRUE(window.startButton()->isEnabled());
    EXPECT_TRUE(window.label1()->isVisible());
    expectLaidOut(window);
}

// Screen readers find a name on every control, and the window as a window.
TEST_P(WindowLayoutTest, EveryControlHasANameForScreenReaders) {
    Installation setup;
    MainWindow window(setup.exeDir.string());
    window.show();
    auto nameOf = [](QObject* object) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    };
    QAccessibleInterface* accessibleWindow = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(accessibleWindow, nullptr);
    EXPECT_EQ(accessibleWindow->role(), QAccessible::Window);
    EXPECT_EQ(nameOf(&window), window.windowTitle());
    EXPECT_EQ(nameOf(window.dirEdit()), window.questionLabel()->text());
    EXPECT_EQ(nameOf(window.dirbButton()), czech() ? QString::fromUtf8("Potvrdit složku") : "Confirm the folder");
    QToolButton* browse = nullptr;
    for (QToolButton* button : window.dirEdit()->findChildren<QToolButton*>())
        if (button->defaultAction() == window.dirEdit()->findChild<QAction*>("browse")) browse = button;
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(nameOf(browse), czech() ? QString::fromUtf8("Vybrat složku…") : QString::fromUtf8("Choose the folder…"));
    EXPECT_EQ(nameOf(window.gauge1()), czech() ? QString::fromUtf8("Průběh převodu") : "Progress of the conversion");
    EXPECT_EQ(nameOf(window.startButton()), "Start");
}

// The login dialog is wide enough for its caption in the title bar.
TEST_P(WindowLayoutTest, LoginDialogIsWideEnoughForItsTitle) {
    LoginDialog dialog("ND");
    dialog.adjustSize();
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    EXPECT_GT(dialog.width(), title.horizontalAdvance(dialog.windowTitle()) + 100);
    dialog.show();
    saveScreenshot(dialog, name("login"));
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowLayoutTest, ::testing::Values(Language::Czech, Language::English),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return info.param == Language::Czech ? std::string("Czech") : std::string("English");
                         });

}  // namespace
