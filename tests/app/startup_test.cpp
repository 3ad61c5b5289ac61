// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up check and folder prompt of the form, on temporary folder trees.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/form.h"
#include "platform/paths.h"
#include "support/conversion_run.h"

namespace {

using kolmar::app::TForm1;
using kolmar::test::TempDir;
using kolmar::test::writeFile;
namespace fs = std::filesystem;

// A program folder without settings, an empty database folder below the simulator's root "fs9"
// and an empty default data folder below "X-Plane".
struct Installation : kolmar::test::ConversionRun {
    Installation()
        : ConversionRun({.xplane = kolmar::test::XPlaneData::None, .database = false, .simulator = "fs9",
                         .settings = false}) {}

    // Settings naming two roots as a user may write them: the section and the keys in another
    // letter case, blanks around "=" and after the value.
    void writeSettingsAsTyped(const std::string& nd, const std::string& xp) {
        writeFile(programFolder / "kolmar.ini", "[main]\r\nCESTAND = " + nd + "\r\ncestaXP=" + xp + "   \r\n");
    }
    void putDatabase() { writeFile(database, "x"); }
    void putNavaidFile() { writeFile(defaultData / "earth_nav.dat", "x"); }
};

enum class Prompt { XPlane, Database, Ready };

Prompt promptOf(const TForm1& form) {
    if (form.controls.Button2Enabled) {
        EXPECT_FALSE(form.controls.dirVisible);
        return Prompt::Ready;
    }
    EXPECT_TRUE(form.controls.dirVisible);
    EXPECT_TRUE(form.controls.dirbVisible);
    return form.AskingForDatabase ? Prompt::Database : Prompt::XPlane;
}

TEST(StartupTest, BothFilesFoundEnablesStartAndShowsThePaths) {
    Installation setup;
    setup.writeSettingsAsTyped(setup.simulatorRoot.string(), setup.xplane.string() + "\\");
    setup.putDatabase();
    setup.putNavaidFile();
    TForm1 form({}, setup.programFolder.string());
    form.FormShow();
    EXPECT_EQ(promptOf(form), Prompt::Ready);
    EXPECT_EQ(form.state.NdPath, setup.ndFolder.string() + "/");
    // The program appends "resources"; the folder found is X-Plane's "Resources".
    EXPECT_EQ(form.state.XpPath, setup.defaultData.string() + "/");
    EXPECT_EQ(form.controls.Label1, form.state.NdPath);
    EXPECT_EQ(form.controls.Label2, form.state.XpPath);
}

TEST(StartupTest, TrailingBackslashOrNotGiveTheSameFolders) {
    for (const std::string suffix : {"", "\\", "/"}) {
        Installation setup;
        setup.writeSettingsAsTyped(setup.simulatorRoot.string() + suffix, setup.xplane.string() + suffix);
        TForm1 form({}, setup.programFolder.string());
        form.FormShow();
        EXPECT_EQ(form.state.NdPath, setup.ndFolder.string() + "/") << "suffix '" << suffix << "'";
        EXPECT_EQ(form.state.XpPath, setup.defaultData.string() + "/") << "suffix '" << suffix << "'";
    }
}

// Settings and the prompt written as a Linux user writes folders: "~" and "$HOME" at the
// start name the home folder.
TEST(StartupTest, HomeFolderAtTheStartOfAFolderIsExpanded) {
    Installation setup;
    kolmar::test::ScopedVariable home("HOME", setup.root.path().c_str());
    setup.writeSettingsAsTyped("~/fs9", "$HOME/x-plane");
    setup.putDatabase();
    setup.putNavaidFile();
    TForm1 form({}, setup.programFolder.string());
    form.FormShow();
    EXPECT_EQ(promptOf(form), Prompt::Ready);
    EXPECT_EQ(form.state.NdPath, setup.ndFolder.string() + "/");
    EXPECT_EQ(form.state.XpPath, setup.defaultData.string() + "/");

    form.showDatabasePrompt();
    form.controls.dirText = "~/FS9/feelthere/nd";
    form.dirbClick();
    EXPECT_EQ(promptOf(form), Prompt::Ready);
    EXPECT_EQ(form.state.NdPath, setup.ndFolder.string() + "/");
}

TEST(StartupTest, WithoutSettingsTheDefaultsNameTheWinePrefix) {
    TempDir home;
    Installation setup;
    const char* saved = std::getenv("WINEPREFIX");
    std::string savedValue = saved ? saved : "";
    fs::create_directories(home / "dosdevices");
    fs::create_directory_symlink(setup.root.path(), home / "dosdevices" / "c:");
    setenv("WINEPREFIX", home.path().c_str(), 1);
    TForm1 form({}, setup.programFolder.string());
    form.FormShow();
    if (saved) setenv("WINEPREFIX", savedValue.c_str(), 1); else unsetenv("WINEPREFIX");

    EXPECT_EQ(form.state.NdPath, home.folderString() +
                                     "dosdevices/c:/program files/microsoft games/Flight Simulator 9/feelthere/nd/");
    // "c:\x-plane" is found as the drive's "X-Plane" folder, and its "Resources".
    EXPECT_EQ(form.state.XpPath, home.folderString() + "dosdevices/c:/X-Plane/Resources/default data/");
    EXPECT_EQ(promptOf(form), Prompt::XPlane);
    EXPECT_EQ(form.controls.dirText, form.state.XpPath);
    EXPECT_EQ(form.controls.dirBrowsePrompt, "");
    // Once the navaid file is there the database prompt follows, with the default folder.
    setup.putNavaidFile();
    form.dirbClick();
    EXPECT_EQ(promptOf(form), Prompt::Database);
}

TEST(StartupTest, BothMissingAsksForXPlaneThenForTheDatabase) {
    Installation setup;
    setup.writeSettingsAsTyped((setup.root / "nowhere").string(), (setup.root / "nothing").string());
    setup.putDatabase();
    setup.putNavaidFile();
    TForm1 form({}, setup.programFolder.string());
    form.FormShow();
    ASSERT_EQ(promptOf(form), Prompt::XPlane);

    // A folder that neither holds the file nor is X-Plane's own folder is not accepted.
    form.controls.dirText = setup.root.path().string();
    form.dirbClick();
    EXPECT_EQ(promptOf(form), Prompt::XPlane);
    EXPECT_EQ(form.controls.dirText, setup.root.path().string());

    form.controls.dirText = setup.defaultData.string();  // no trailing separator: one is added
    form.dirbClick();
    ASSERT_EQ(promptOf(form), Prompt::Database);
    EXPECT_EQ(form.state.XpPath, setup.defaultData.string() + "/");
    EXPECT_EQ(form.controls.dirText, form.state.NdPath);
    EXPECT_EQ(form.controls.dirBrowsePrompt, "Zadej cestu na datab\xE1zi Wilco");

    for (int attempt = 0; attempt < 3; ++attempt) {
        form.controls.dirText = setup.simulatorRoot.string() + "/";
        form.dirbClick();
        EXPECT_EQ(promptOf(form), Prompt::Database);
    }
    form.controls.dirText = setup.ndFolder.string() + "/";
    form.dirbClick();
    EXPECT_EQ(promptOf(form), Prompt::Ready);
    EXPECT_EQ(form.state.NdPath, setup.ndFolder.string() + "/");
    EXPECT_EQ(form.controls.Label1, form.state.NdPath);
    EXPECT_EQ(fs::current_path(), setup.programFolder);
}

// The prompt takes X-Plane's own folder for its default data, and the add-on's folder for its
// database folder "nd", in any letter case; the folder above those is not taken.
TEST(StartupTest, PromptTakesTheFolderAboveTheFile) {
    Installation setup;
    setup.writeSettingsAsTyped((setup.root / "nowhere").string(), (setup.root / "nothing").string());
    setup.putDatabase();
    setup.putNavaidFile();
    TForm1 form({}, setup.programFolder.string());
    form.FormShow();
    ASSERT_EQ(promptOf(form), Prompt::XPlane);
    form.controls.dirText = setup.xplane.string();
    form.dirbClick();
    ASSERT_EQ(promptOf(form), Prompt::Database);
    EXPECT_EQ(form.state.XpPath, setup.defaultData.string() + "/");

    form.controls.dirText = setup.simulatorRoot.string();  // two levels above nd.mdb
    form.dirbClick();
    EXPECT_EQ(promptOf(form), Prompt::Database);
    form.controls.dirText = (setup.simulatorRoot / "FEELTHERE").string();
    form.dirbClick();
    EXPECT_EQ(promptOf(form), Prompt::Ready);
    EXPECT_EQ(form.state.NdPath, setup.ndFolder.string() + "/");
    EXPECT_EQ(form.controls.Label1, form.state.NdPath);
}

TEST(StartupTest, OnlyTheDatabaseMissingAsksForItAtOnce) {
    Installation setup;
    setup.writeSettingsAsTyped(setup.simulatorRoot.string(), setup.xplane.string());
    setup.putNavaidFile();
    TForm1 form({}, setup.programFolder.string());
    form.FormShow();
    ASSERT_EQ(promptOf(form), Prompt::Database);
    writeFile(setup.root / "elsewhere.mdb", "x");
    fs::create_directories(setup.root / "db");
    writeFile(setup.root / "db" / "nd.mdb", "x");
    form.controls.dirText = (setup.root / "db").string() + "\\";  // a backslash counts as separator
    form.dirbClick();
    EXPECT_EQ(promptOf(form), Prompt::Ready);
    EXPECT_EQ(form.state.NdPath, (setup.root / "db").string() + "/");
}

TEST(StartupTest, TheXPlanePromptShowsFirstWhateverTheDatabase) {
    Installation setup;
    setup.writeSettingsAsTyped(setup.simulatorRoot.string(), setup.xplane.string());
    setup.putDatabase();
    TForm1 form({}, setup.programFolder.string());
    form.FormShow();
    ASSERT_EQ(promptOf(form), Prompt::XPlane);
    form.controls.dirText = setup.defaultData.string();
    setup.putNavaidFile();
    form.dirbClick();  // the database was found at start-up: confirming completes both
    EXPECT_EQ(promptOf(form), Prompt::Ready);
}

TEST(StartupTest, WithoutSettingsBesideTheProgramTheUserFoldersHoldThem) {
    ASSERT_FALSE(fs::exists(fs::path(kolmar::platform::executableDir()) / "kolmar.ini"))
        << "a kolmar.ini beside the test program would be read instead";
    Installation setup;
    kolmar::test::ScopedVariable config("XDG_CONFIG_HOME", (setup.root / "config").c_str());
    kolmar::test::ScopedVariable data("XDG_DATA_HOME", (setup.root / "data").c_str());
    fs::create_directories(setup.root / "config" / "kolmar");
    writeFile(setup.root / "config" / "kolmar" / "kolmar.ini",
              "[Main]\r\nCestaND=" + setup.simulatorRoot.string() + "\r\nCestaXP=" + setup.xplane.string() + "\r\n");
    setup.putDatabase();
    setup.putNavaidFile();
    TForm1 form;
    form.FormShow();
    EXPECT_EQ(promptOf(form), Prompt::Ready);
    EXPECT_TRUE(form.settingsFolders().settingsFileFound);
    EXPECT_EQ(form.state.DataDir, (setup.root / "data" / "kolmar").string());
    EXPECT_EQ(form.state.originalNavaidFile(), (setup.root / "data" / "kolmar" / "earth_nav.ori").string());
}

TEST(StartupTest, TheFolderGivenAsHomeHoldsBothFiles) {
    Installation setup;
    setup.writeSettingsAsTyped(setup.simulatorRoot.string(), setup.xplane.string());
    TForm1 form({}, setup.programFolder.string());
    form.FormShow();
    EXPECT_EQ(form.settingsFolders().origin, kolmar::platform::SettingsFolders::Origin::Home);
    EXPECT_TRUE(form.settingsFolders().settingsFileFound);
    EXPECT_EQ(form.state.originalNavaidFile(), (setup.programFolder / "earth_nav.ori").string());
}

}  // namespace
