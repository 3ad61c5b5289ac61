// SPDX-License-Identifier: GPL-3.0-or-later
// Windows only: the platform layer through the Windows API, run under Wine in the Windows
// build. The same behaviours on Linux are tested in the other files of this suite.

#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_checksum.h"
#include "platform/file_copy.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/settings_folders.h"
#include "platform/sha256.h"
#include "platform/wide_path.h"
#include "support/test_support.h"
#include "support/windows_test_files.h"

namespace kolmar::platform {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::ansiOf;
using test::writeFile;

TEST(WindowsCodePage, IsTheSystemsAnsiCodePage) {
    EXPECT_EQ(ansiCodePage(), static_cast<int>(GetACP()));  // 1252 in Wine's English prefix
    // Run under other system locales too (Wine takes the locale from LC_ALL), with the page
    // Windows has for them.
    if (const char* expected = std::getenv("KOLMAR_EXPECTED_ANSI_CODE_PAGE")) {
        EXPECT_EQ(ansiCodePage(), std::atoi(expected));
    }
}

TEST(WindowsPaths, FolderTextsStayAsTheyAre) {
    EXPECT_EQ(pathSeparator(), '\\');
    for (const char* text : {"c:\\x-plane\\resources\\default data\\", "D:/FS9/", "\\\\server\\share\\", "relative"}) {
        EXPECT_EQ(resolvePath(text), text);
        EXPECT_EQ(nativePath(text), text);
    }
}

TEST(WindowsPaths, NamesWithAccentedLettersReachTheirFiles) {
    TempDir dir;
    const fs::path folder = dir.path() / L"Letov\u00e9 \u00fadaje";
    fs::create_directories(folder);
    writeFile(folder / L"earth_nav.dat", "I\r\n");
    const std::string ansiFolder = ansiOf(folder);
    ASSERT_NE(ansiFolder.find("Letov\xe9 \xfa" "daje"), std::string::npos);  // Windows-1252
    EXPECT_TRUE(folderExists(ansiFolder));
    EXPECT_TRUE(folderExists(ansiFolder + "\\"));
    EXPECT_FALSE(fileExists(ansiFolder));
    EXPECT_TRUE(fileExists(ansiFolder + "\\earth_nav.dat"));
    EXPECT_TRUE(fileExists(ansiFolder + "\\EARTH_NAV.DAT"));  // Windows ignores letter case
    EXPECT_FALSE(folderExists(ansiFolder + "\\earth_nav.dat"));

    copyFileWithTime(ansiFolder + "\\earth_nav.dat", ansiFolder + "\\earth_nav.ori");
    EXPECT_EQ(readFile(folder / L"earth_nav.ori"), "I\r\n");
    Sha256 sum;
    sum.update("I\r\n", 3);
    EXPECT_EQ(sha256OfFile(ansiFolder + "\\earth_nav.ori"), sum.hex());
    writeFile(folder / L"kolmar.ini", "[Main]\r\nCestaXP=c:\\x\r\n");
    EXPECT_EQ(readIniString(ansiFolder + "\\kolmar.ini", "main", "cestaxp", ""), "c:\\x");
}

// A path is a text of the ANSI code page: from UTF-8 (the settings file, the window, --home)
// into it, into messages as it is, back to UTF-8 for the window and the terminal.
TEST(WindowsPaths, PathsAreTextsOfTheAnsiCodePage) {
    TempDir dir;
    const fs::path folder = dir.path() / L"Letov\u00e9 \u00fadaje";
    fs::create_directories(folder);
    const std::u8string utf8Name = folder.u8string();
    const std::string utf8(utf8Name.begin(), utf8Name.end());
    const std::string ansi = ansiOf(folder);
    EXPECT_EQ(pathFromUtf8(utf8), ansi);
    EXPECT_EQ(pathText(ansi), ansi);
    EXPECT_EQ(pathToUtf8(ansi), utf8);
    EXPECT_EQ(homeFolderFromArgument(utf8), ansi);
    EXPECT_TRUE(folderExists(homeFolderFromArgument(utf8)));
}

TEST(WindowsPaths, NamesLongerThanTheUsualLimitReachTheirFiles) {
    TempDir dir;
    fs::path folder = dir.path();
    for (int i = 0; i < 8; ++i) folder /= L"Letové údaje " + std::wstring(30, static_cast<wchar_t>(L'a' + i));
    const std::string ansiFolder = ansiOf(folder);
    ASSERT_GT(ansiFolder.size(), 300u);
    writeFile(dir / "earth_nav.dat", "I\r\n");

    // The copy makes the folders and the file; each function finds them by the long name.
    copyFileWithTime(ansiOf(dir / "earth_nav.dat"), ansiFolder + "\\earth_nav.ori");
    EXPECT_TRUE(folderExists(ansiFolder));
    EXPECT_TRUE(fileExists(ansiFolder + "\\earth_nav.ori"));
    EXPECT_EQ(sha256OfFile(ansiFolder + "\\earth_nav.ori"), sha256OfFile(ansiOf(dir / "earth_nav.dat")));
    copyFileWithTime(ansiFolder + "\\earth_nav.ori", ansiFolder + "\\..\\earth_nav.dat");
    EXPECT_TRUE(fileExists(ansiOf(folder.parent_path() / L"earth_nav.dat")));
    EXPECT_EQ(widePath(ansiFolder).substr(0, 4), L"\\\\?\\");
    EXPECT_EQ(widePath("C:\\short"), L"C:\\short");
}

TEST(WindowsPaths, ExecutableDirIsTheProgramsFolder) {
    wchar_t exe[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
    const std::string folder = executableDir();
    EXPECT_EQ(folder, ansiOf(fs::path(exe).parent_path()));
    EXPECT_NE(folder.back(), '\\');
    EXPECT_TRUE(folderExists(folder));
}

TEST(WindowsPaths, AbsoluteFolderAndCurrentDirectory) {
    TempDir dir;
    fs::create_directories(dir.path() / L"sub");
    const fs::path saved = fs::current_path();
    setCurrentDirectory(ansiOf(dir.path()));
    EXPECT_EQ(fs::current_path(), dir.path());
    const std::u8string expected = (dir.path() / L"sub").u8string();
    EXPECT_EQ(absoluteFolder("sub\\"), std::string(expected.begin(), expected.end()));
    setCurrentDirectory("Z:\\no\\such\\folder\\at\\all");
    EXPECT_EQ(fs::current_path(), dir.path());
    fs::current_path(saved);
    EXPECT_EQ(absoluteFolder("C:\\"), "C:\\");
}

TEST(WindowsSettingsFolders, AreBelowAppDataAndLocalAppData) {
    TempDir dir;
    const std::string roaming = ansiOf(dir.path() / L"Roaming");
    const std::string local = ansiOf(dir.path() / L"Local");
    test::ScopedVariable appData("APPDATA", roaming.c_str());
    test::ScopedVariable localAppData("LOCALAPPDATA", local.c_str());
    EXPECT_EQ(userSettingsFolder(), roaming + "\\kolmar");
    EXPECT_EQ(userDataFolder(), local + "\\kolmar");

    fs::create_directories(dir.path() / L"program");
    const std::string program = ansiOf(dir.path() / L"program");
    SettingsFolders folders = chooseSettingsFolders(program, "");
    EXPECT_EQ(folders.origin, SettingsFolders::Origin::UserFolders);
    EXPECT_EQ(folders.settingsFile(), roaming + "\\kolmar\\kolmar.ini");
    EXPECT_EQ(folders.dataFolder, local + "\\kolmar");
    EXPECT_EQ(folders.searched, (std::vector<std::string>{program, roaming + "\\kolmar"}));

    writeFile(dir.path() / L"program" / L"kolmar.ini", "[Main]\r\n");
    folders = chooseSettingsFolders(program, "");
    EXPECT_EQ(folders.origin, SettingsFolders::Origin::BesideProgram);
    EXPECT_EQ(folders.settingsFile(), program + "\\kolmar.ini");
    EXPECT_TRUE(folders.settingsFileFound);
}

}  // namespace
}  // namespace kolmar::platform

#endif
