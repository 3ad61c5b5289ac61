// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop window on Qt's offscreen platform. The run uses a copy of the region fixture
// (tests/fixtures/region: nd.mdb made by an independent Jet library, a real X-Plane extract).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "gui/login_dialog.h"
#include "gui/main_window.h"
#include "gui/path_label.h"
#include "gui/translation.h"
#include "kolmar-mkdb/tsv_tables.h"
#include "platform/paths.h"
#include "support/jet3_database.h"
#include "support/test_support.h"
#include "window_test_support.h"

namespace {

using kolmar::gui::LoginDialog;
using kolmar::gui::MainWindow;
using kolmar::gui::test::confirm;
using kolmar::gui::test::Installation;
using kolmar::gui::test::onNextMessage;
using kolmar::gui::test::onNextModal;
using kolmar::gui::test::showReady;
using kolmar::test::writeFile;
namespace fs = std::filesystem;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { kolmar::gui::test::makeApplication(); }
};

TEST_F(MainWindowTest, CaptionFontAndControls) {
    Installation setup;
    MainWindow window(setup.exeDir.string());
    window.show();
    EXPECT_EQ(window.windowTitle(), "Konverze Kolmar FS Wilco -> X-plane");
    EXPECT_EQ(window.startButton()->text(), "Start");
    EXPECT_EQ(window.caption1()->text(), QString::fromUtf8("Databáze FS Wilco:"));
    EXPECT_EQ(window.caption2()->text(), "X-Plane:");
    EXPECT_EQ(window.font().pointSize(), 8);
    EXPECT_FALSE(window.panel3()->isVisible());
    EXPECT_NE(window.dirEdit()->findChild<QAction*>("browse"), nullptr);
}

TEST_F(MainWindowTest, PromptsAskForXPlaneThenTheDatabase) {
    Installation setup;
    setup.putFixture();
    MainWindow window(setup.exeDir.string());
    window.show();
    ASSERT_TRUE(window.dirEdit()->isVisible());
    EXPECT_FALSE(window.startButton()->isEnabled());

    confirm(window, setup.root.path());  // lacks earth_nav.dat: nothing changes
    EXPECT_TRUE(window.dirEdit()->isVisible());
    EXPECT_FALSE(window.form().AskingForDatabase);

    confirm(window, setup.xpFolder);
    EXPECT_TRUE(window.form().AskingForDatabase);
    EXPECT_EQ(window.dirEdit()->text().toStdString(), window.form().state.NdPath);

    confirm(window, setup.ndFolder);
    EXPECT_FALSE(window.dirEdit()->isVisible());
    EXPECT_FALSE(window.dirbButton()->isVisible());
    EXPECT_TRUE(window.startButton()->isEnabled());
    EXPECT_EQ(window.label1()->path().toStdString(), setup.ndFolder.string() + "/");
    EXPECT_EQ(window.label2()->path().toStdString(), setup.xpFolder.string() + "/");
    EXPECT_EQ(window.label1()->toolTip(), window.label1()->path());
    // Below them the layouts a run writes and where: the navaid file is of X-Plane 10.
    EXPECT_TRUE(window.layoutLabel()->isVisible());
    EXPECT_EQ(window.layoutLabel()->toolTip().toStdString(),
              "X-Plane 8 až 10 (navaidy 810, fixy 600, airways 640) do " + setup.xpFolder.string() + "/");
}

// A folder too long for the window: in the folder row shortened in its middle, in the layout
// line wrapped after its separators; the tool tips have it whole, and nothing leaves the window.
TEST_F(MainWindowTest, LongFolderIsShortenedInItsRowAndWrappedInTheLayoutLine) {
    Installation setup;
    const fs::path deep = setup.xpFolder / std::string(120, 'x') / "Resources" / "default data";
    fs::create_directories(deep);
    fs::copy_file(kolmar::test::fixture("region/earth_nav.dat"), deep / "earth_nav.dat");
    setup.putFixture();
    MainWindow window(setup.exeDir.string());
    window.show();
    confirm(window, deep);
    confirm(window, setup.ndFolder);
    ASSERT_TRUE(window.layoutLabel()->isVisible());
    const QString folder = QString::fromStdString(deep.string()) + "/";
    EXPECT_EQ(window.label2()->toolTip(), folder);
    EXPECT_TRUE(window.label2()->text().contains(QChar(0x2026))) << window.label2()->text().toStdString();
    EXPECT_TRUE(window.label2()->text().endsWith("default data/")) << window.label2()->text().toStdString();
    EXPECT_LE(window.label2()->geometry().right(), window.width());
    EXPECT_EQ(window.layoutLabel()->toolTip(), QString::fromUtf8("X-Plane 8 až 10 (navaidy 810, fixy 600, airways 640) do ") + folder);
    EXPECT_TRUE(window.layoutLabel()->wordWrap());
    EXPECT_FALSE(window.layoutLabel()->text().contains(QChar(0x2026)));
    EXPECT_LE(window.layoutLabel()->geometry().right(), window.width());
    EXPECT_GE(window.layoutLabel()->height(), window.layoutLabel()->heightForWidth(window.layoutLabel()->width()));
    EXPECT_GT(window.layoutLabel()->height(), 2 * window.layoutLabel()->fontMetrics().height());
}

TEST_F(MainWindowTest, LoginDialogTextsLimitsAndButtons) {
    LoginDialog dialog("ND");
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Přihlášení k databázi"));
    EXPECT_EQ(dialog.databaseLabel()->text(), "ND");
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains(QString::fromUtf8("Databáze:")));
    EXPECT_TRUE(labels.contains(QString::fromUtf8("&Jméno:")));
    EXPECT_TRUE(labels.contains(QString::fromUtf8("&Heslo:")));
    EXPECT_EQ(dialog.userEdit()->maxLength(), 31);
    EXPECT_EQ(dialog.passwordEdit()->maxLength(), 31);
    EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.okButton()->text(), "&OK");
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_EQ(dialog.cancelButton()->text(), QString::fromUtf8("Zrušit"));

    onNextModal([](QWidget* modal) {
        auto* login = qobject_cast<LoginDialog*>(modal);
        ASSERT_NE(login, nullptr);
        // The name field takes the keys first; asked of the dialog, since whether the window
        // system has activated the dialog yet depends on the machine's load.
        EXPECT_EQ(login->focusWidget(), login->userEdit());
        QTest::keyClicks(login->userEdit(), QString(40, 'a'));
        QTest::keyClicks(login->passwordEdit(), "pw");
        QTest::keyClick(login->passwordEdit(), Qt::Key_Return);
    });
    auto accepted = LoginDialog::ask("ND", nullptr);
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->user, std::string(31, 'a'));
    EXPECT_EQ(accepted->password, "pw");

    onNextModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_FALSE(LoginDialog::ask("ND", nullptr).has_value());
}

TEST_F(MainWindowTest, RunFromStartToTheWindowClosing) {
    Installation setup;
    setup.putFixture();
    MainWindow window(setup.exeDir.string());
    showReady(window, setup);
    ASSERT_TRUE(window.startButton()->isEnabled());

    // The run ends with the box of what it did, then the window closes.
    bool summaryShown = false;
    kolmar::gui::test::acceptNextLogin([&summaryShown] {
        onNextMessage([&summaryShown](QMessageBox* box) {
            EXPECT_EQ(box->icon(), QMessageBox::Information);
            summaryShown = true;
        });
    });
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    EXPECT_TRUE(kolmar::gui::test::closesAfterTheRun(window));
    EXPECT_TRUE(summaryShown);
    EXPECT_TRUE(fs::exists(setup.xpFolder / "earth_fix.dat"));
    EXPECT_TRUE(fs::exists(setup.originals() / "earth_nav.ori"));
}

// Runs the installation from Start to the window closing; `shown` gets the warnings of the box
// shown before it closes, below what the run did.
void runShowingWarnings(const Installation& setup, QString& shown) {
    MainWindow window(setup.exeDir.string());
    showReady(window, setup);
    onNextModal([&shown](QWidget* modal) {
        QTest::mouseClick(qobject_cast<LoginDialog*>(modal)->okButton(), Qt::LeftButton);
        onNextMessage([&shown](QMessageBox* message) {
            EXPECT_EQ(message->icon(), QMessageBox::Warning);
            shown = message->informativeText();
        });
    });
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    EXPECT_TRUE(kolmar::gui::test::closesAfterTheRun(window));
    EXPECT_TRUE(fs::exists(setup.xpFolder / "earth_fix.dat"));
}

// What the run could not do as expected without failing is shown in a warning box before the
// window closes: here an X-Plane navaid file without localizer lines.
TEST_F(MainWindowTest, WarningsOfTheRunAreShownBeforeTheWindowCloses) {
    Installation setup;
    setup.putFixture();
    writeFile(setup.xpFolder / "earth_nav.dat", "I\r\n810 Version\r\n\r\n99\r\n");
    QString shown;
    runShowingWarnings(setup, shown);
    EXPECT_EQ(shown, QString::fromStdString((setup.originals() / "earth_nav.ori").string() +
                                            ": no localizer line (row code 4 or 5) in this copy of X-Plane's navaid "
                                            "file, so no marker beacons or ILS positions could be taken from it"));
}

// A warning about the safety of the user's files comes first in the box, before what the run
// did and its other warnings: here the changed nd.mdb is in place, but its folder could not be
// put on the disk (the user may write into it but not read it).
TEST_F(MainWindowTest, WarningAboutTheDatabaseComesFirstInTheBox) {
    if (!kolmar::test::runningAsRoot())
        GTEST_SKIP() << "needs root, to run the window as a user who may write into the database's folder but not read it";
    Installation setup;
    setup.putFixture();
    writeFile(setup.xpFolder / "earth_nav.dat", "I\r\n810 Version\r\n\r\n99\r\n");  // a warning of the run besides
    kolmar::test::giveToNobody(setup.root.path());
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(setup.root.path()))
        kolmar::test::giveToNobody(entry.path());
    fs::permissions(setup.ndFolder, fs::perms::owner_write | fs::perms::owner_exec);
    QString text;
    QString informative;
    {
        kolmar::test::AsNobody nobody;
        MainWindow window(setup.exeDir.string());
        showReady(window, setup);
        kolmar::gui::test::acceptNextLogin([&] {
            onNextMessage([&](QMessageBox* message) {
                EXPECT_EQ(message->icon(), QMessageBox::Warning);
                text = message->text();
                informative = message->informativeText();
            });
        });
        QTest::mouseClick(window.startButton(), Qt::LeftButton);
        EXPECT_TRUE(kolmar::gui::test::closesAfterTheRun(window));
    }
    fs::permissions(setup.ndFolder, fs::perms::all);
    const QString warning = QString::fromStdString(
        "Table keys was written into the database '" + (setup.ndFolder / "nd.mdb").string() +
        "', but its folder could not be put on the disk (Permission denied): a power cut before the system writes "
        "it out may bring back the file as it was; run sync to write it out now.");
    EXPECT_TRUE(text.startsWith(warning + "\n\n" + QString::fromUtf8("Zapsáno do ") +
                                QString::fromStdString(setup.xpFolder.string())))
        << text.toStdString();
    EXPECT_EQ(text.count(warning), 1) << text.toStdString();
    EXPECT_TRUE(informative.contains("no localizer line")) << informative.toStdString();
    EXPECT_FALSE(informative.contains(warning)) << informative.toStdString();
}

// A Jet 3 (Access 97) nd.mdb of the region's tables (tests/support/jet3_database.h): the box
// says that table keys was not written into it, and the file stays as it was.
TEST_F(MainWindowTest, RunOnAJet3DatabaseShowsThatKeysWasNotWrittenIntoIt) {
    Installation setup;
    setup.putFixture();
    const fs::path database = setup.ndFolder / "nd.mdb";
    kolmar::jet::test::writeJet3Database(database,
                                         kolmar::mkdb::readTsvFolder(kolmar::test::fixture("region/tables")));
    const std::string before = kolmar::test::readFile(database);
    QString shown;
    runShowingWarnings(setup, shown);
    EXPECT_EQ(shown, QString::fromStdString("Table keys was not written into " + setup.ndFolder.string() +
                                            "/nd.mdb: only Jet 4 files are changed, and this one is Jet 3."));
    EXPECT_EQ(kolmar::test::readFile(database), before);
}

TEST_F(MainWindowTest, StartAndCloseDuringARunWaitForItsEnd) {
    Installation setup;
    setup.putFixture();
    MainWindow window(setup.exeDir.string());
    showReady(window, setup);

    // The login dialog is shown while the run is in progress: Start and closing the window are
    // tried from inside it.
    int logins = 0;
    onNextModal([&](QWidget* modal) {
        ++logins;
        window.startButton()->click();
        window.close();
        EXPECT_TRUE(window.isVisible());
        onNextMessage([](QMessageBox*) {});  // what the run did
        QTest::mouseClick(qobject_cast<LoginDialog*>(modal)->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    EXPECT_TRUE(kolmar::gui::test::closesAfterTheRun(window));
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(kolmar::test::readCrlfLines(setup.xpFolder / "earth_nav.dat").back(), "99");
}

TEST_F(MainWindowTest, FailingRunShowsTheErrorBoxAndKeepsStart) {
    Installation setup;
    setup.putFixture();
    MainWindow window(setup.exeDir.string());
    showReady(window, setup);

    onNextModal([](QWidget* modal) {
        auto* login = qobject_cast<LoginDialog*>(modal);
        ASSERT_NE(login, nullptr);
        QTest::keyClicks(login->userEdit(), "pilot");
        QTest::mouseClick(login->okButton(), Qt::LeftButton);
        onNextMessage([](QMessageBox* message) {
            EXPECT_EQ(message->icon(), QMessageBox::Critical);
            EXPECT_EQ(message->text(), "Not a valid account name or password.");
        });
    });
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.startButton()->isEnabled());
    EXPECT_FALSE(fs::exists(setup.originals() / "earth_nav.ori"));
}

TEST_F(MainWindowTest, FileErrorShowsTheFileAndTheReasonOnASecondLine) {
    Installation setup;
    setup.putFixture();
    const fs::path original = setup.originals() / "earth_nav.ori";
    fs::create_directories(setup.originals());
    ASSERT_EQ(::mkfifo(original.c_str(), 0600), 0);
    MainWindow window(setup.exeDir.string());
    showReady(window, setup);

    QString shown;
    onNextModal([&shown](QWidget* modal) {
        auto* login = qobject_cast<LoginDialog*>(modal);
        ASSERT_NE(login, nullptr);
        QTest::mouseClick(login->okButton(), Qt::LeftButton);
        onNextMessage([&shown](QMessageBox* message) { shown = message->text(); });
    });
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    const QString path = QString::fromStdString(original.string());
    EXPECT_EQ(shown.toStdString(),
              ("Cannot create file " + path + ".\n" + path + ": it is a named pipe (FIFO).").toStdString());
    EXPECT_TRUE(window.startButton()->isEnabled());
    EXPECT_FALSE(window.findChild<QProgressBar*>()->isVisible());

    // Once the pipe is gone, Start converts, in the same window.
    fs::remove(original);
    kolmar::gui::test::acceptNextLogin([] { onNextMessage([](QMessageBox*) {}); });  // what the run did
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    EXPECT_TRUE(kolmar::gui::test::closesAfterTheRun(window));
    EXPECT_TRUE(fs::exists(setup.xpFolder / "earth_fix.dat"));
    EXPECT_TRUE(fs::is_regular_file(original));
}

TEST_F(MainWindowTest, SettingsFileThatIsANamedPipeIsAnErrorAtStartUp) {
    // Opening it must not wait for a writer: the window shows the error and asks for the folders.
    Installation setup;
    fs::remove(setup.exeDir / "kolmar.ini");
    const fs::path settings = setup.exeDir / "kolmar.ini";
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    MainWindow window(setup.exeDir.string());
    QString shown;
    onNextMessage([&shown](QMessageBox* message) { shown = message->text(); });
    window.show();
    const QString path = QString::fromStdString(settings.string());
    EXPECT_EQ(shown.toStdString(),
              ("Cannot read the settings file " + path + ".\n" + path + ": it is a named pipe (FIFO).").toStdString());
    EXPECT_FALSE(window.startButton()->isEnabled());
}

TEST_F(MainWindowTest, MissingSettingsFileIsShownWhileTheFoldersAreAskedFor) {
    Installation setup;
    fs::remove(setup.exeDir / "kolmar.ini");
    MainWindow window(setup.exeDir.string());
    window.show();
    EXPECT_TRUE(window.dirEdit()->isVisible());
    EXPECT_TRUE(window.noticeLabel()->isVisible());
    EXPECT_EQ(window.noticeLabel()->text(),
              QString::fromUtf8("Soubor kolmar.ini není v %1. Zadejte složky níže.\n\n"
                                "kolmar.ini obsahuje oddíl [Main] se dvěma klíči: CestaND, složku Flight Simulatoru 9 "
                                "(jeho databáze leží pod ní ve feelthere/nd/), a CestaXP, složku X-Plane (tu, ve které "
                                "je Resources). Písmeno jednotky značí tuto jednotku prefixu Wine a ~ domovskou složku; "
                                "pro Flight Simulator 9 pod Wine a X-Plane 12 nainstalovaný pro Linux:\n"
                                "[Main]\n"
                                "CestaND=c:\\Program Files\\Microsoft Games\\Flight Simulator 9\n"
                                "CestaXP=~/X-Plane 12")
                  .arg(QString::fromStdString(setup.exeDir.string())));
    EXPECT_FALSE(window.label1()->isVisible());
}

// Without --home the notice names the user's settings folder, and the program's folder only
// when the user could put the file there.
TEST_F(MainWindowTest, MissingSettingsFileNamesOnlyFoldersOfTheUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the window as a user who may not write into its folder";
    kolmar::test::TempDir root;
    fs::permissions(root.path(), fs::perms(0755));
    kolmar::test::ScopedVariable configHome("XDG_CONFIG_HOME", (root / "config").c_str());
    const QString programFolder = QString::fromStdString(kolmar::platform::executableDir());
    kolmar::test::AsNobody nobody;
    MainWindow window;
    window.show();
    ASSERT_EQ(window.form().settingsFolders().searched.front(), kolmar::platform::executableDir());
    const QString notice = window.noticeLabel()->text();
    EXPECT_TRUE(notice.startsWith(QString::fromUtf8("Soubor kolmar.ini není v %1. ")
                                      .arg(QString::fromStdString((root / "config" / "kolmar").string()))))
        << notice.toStdString();
    EXPECT_FALSE(notice.contains(programFolder)) << notice.toStdString();
}

// The window's texts in a locale other than Czech: English, from the compiled translation.
class WindowLanguageTest : public MainWindowTest {
protected:
    void TearDown() override { kolmar::gui::useLanguageOf(QLocale(QLocale::Czech, QLocale::Czechia)); }
};

TEST_F(WindowLanguageTest, EnglishOutsideACzechLocale) {
    ASSERT_TRUE(kolmar::gui::useLanguageOf(QLocale(QLocale::German, QLocale::Germany)));
    Installation setup;
    MainWindow window(setup.exeDir.string());
    EXPECT_EQ(window.windowTitle(), "Kolmar conversion FS Wilco -> X-Plane");
    EXPECT_EQ(window.startButton()->text(), "Start");
    LoginDialog dialog("ND");
    EXPECT_EQ(dialog.windowTitle(), "Database login");
    EXPECT_EQ(dialog.cancelButton()->text(), "Cancel");
    // The form's captions and prompt, which it keeps in Windows-1250.
    EXPECT_EQ(kolmar::gui::formText("P\xF8" "enos Airways"), "Converting airways");
    EXPECT_EQ(kolmar::gui::formText("P\xF8" "enos NDB+VOR"), "Converting NDB+VOR");
    EXPECT_EQ(kolmar::gui::formText("P\xF8" "enos ILS"), "Converting ILS");
    EXPECT_EQ(kolmar::gui::formText("P\xF8" "enos FIX"), "Converting fixes");
    EXPECT_EQ(kolmar::gui::formText("Zadej cestu na datab\xE1zi Wilco"), "Enter the path of the Wilco database");
    // The notice for a missing kolmar.ini.
    fs::remove(setup.exeDir / "kolmar.ini");
    MainWindow asking(setup.exeDir.string());
    asking.show();
    EXPECT_EQ(asking.noticeLabel()->text(),
              "There is no settings file kolmar.ini in " + QString::fromStdString(setup.exeDir.string()) +
                  ". Please give the folders below.\n\n"
                  "kolmar.ini holds the section [Main] with two keys: CestaND, the folder of Flight Simulator 9 (its "
                  "database lies in feelthere/nd/ below it), and CestaXP, the X-Plane folder (the one holding "
                  "Resources). A drive letter names that drive of the Wine prefix, and ~ the home folder; for Flight "
                  "Simulator 9 under Wine and X-Plane 12 installed for Linux:\n"
                  "[Main]\n"
                  "CestaND=c:\\Program Files\\Microsoft Games\\Flight Simulator 9\n"
                  "CestaXP=~/X-Plane 12");
    // The layouts a run writes.
    kolmar::app::FormControls classic;
    classic.layout = kolmar::xp11::OutputLayout{810, 600, 640, "/x/"};
    EXPECT_EQ(window.layoutLine(classic), "X-Plane 8 to 10 (navaids 810, fixes 600, airways 640) into /x/");
    kolmar::app::FormControls newer;
    newer.layout = kolmar::xp11::OutputLayout{1150, 1101, 1100, "/x/Custom Data/"};
    EXPECT_EQ(window.layoutLine(newer), "X-Plane 11 and 12 (navaids 1150, fixes 1101, airways 1100) into /x/Custom Data/");
}

TEST_F(WindowLanguageTest, CzechTextsStayInACzechLocale) {
    ASSERT_TRUE(kolmar::gui::useLanguageOf(QLocale(QLocale::English, QLocale::UnitedStates)));
    ASSERT_TRUE(kolmar::gui::useLanguageOf(QLocale(QLocale::Czech, QLocale::Czechia)));
    Installation setup;
    MainWindow window(setup.exeDir.string());
    EXPECT_EQ(window.windowTitle(), "Konverze Kolmar FS Wilco -> X-plane");
    EXPECT_EQ(LoginDialog("ND").windowTitle(), QString::fromUtf8("Přihlášení k databázi"));
    EXPECT_EQ(kolmar::gui::formText("P\xF8" "enos ILS"), QString::fromUtf8("Přenos ILS"));
}

}  // namespace
