// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/paths.h"

#include "platform/code_page.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace kolmar::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// An X-Plane installation as it ships: capitalised folder names.
void makeXPlaneTree(const fs::path& root) {
    fs::create_directories(root / "X-Plane" / "Resources" / "Default Data");
    test::writeFile(root / "X-Plane" / "Resources" / "Default Data" / "earth_nav.dat", "I\r\n");
}

// Linux: the folder texts are matched to the case-sensitive file system and Wine's drives
// (on Windows resolvePath() leaves them as they are).
#ifndef _WIN32
TEST(ResolvePath, MatchesComponentsIgnoringCase) {
    TempDir dir;
    makeXPlaneTree(dir.path());
    fs::create_directories(dir / "both" / "data");
    fs::create_directories(dir / "both" / "Data");
    fs::create_directories(dir / "both" / "DaTa");
    const std::string root = dir.path().string();
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {root + "/x-plane/resources/default data/", root + "/X-Plane/Resources/Default Data/"},
        {root + "/x-plane/resources/default data", root + "/X-Plane/Resources/Default Data"},
        {root + "\\x-plane\\resources\\default data\\", root + "/X-Plane/Resources/Default Data/"},
        {root + "/X-PLANE/RESOURCES/DEFAULT DATA/EARTH_NAV.DAT",
         root + "/X-Plane/Resources/Default Data/earth_nav.dat"},
        {root + "/X-Plane/Resources/Default Data/", root + "/X-Plane/Resources/Default Data/"},
        // Components that exist in no spelling stay as written, and so does all that follows.
        {root + "/x-plane/missing/default data/", root + "/X-Plane/missing/default data/"},
        {root + "/x-plane/resources/default data/nd.mdb", root + "/X-Plane/Resources/Default Data/nd.mdb"},
        // Of several spellings the exact one wins, else the first in byte order.
        {root + "/both/data/", root + "/both/data/"},
        {root + "/both/DaTa", root + "/both/DaTa"},
        {root + "/both/DATA", root + "/both/DaTa"},
        {root + "//x-plane//", root + "//X-Plane//"},
        {root + "/x-plane/./resources/../resources/", root + "/X-Plane/./Resources/../Resources/"},
        {"/", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolvePath(c.text), c.expected) << c.text;
}

TEST(ResolvePath, MatchesAccentedNamesInAnyLetterCase) {
    TempDir dir;
    fs::create_directories(dir.path() / "Hry" / "\xc4\x8c\xc3\xa1p");  // "Čáp"
    const std::string root = dir.path().string();
    EXPECT_EQ(resolvePath(root + "\\hry\\\xc4\x8d\xc3\xa1p\\"), root + "/Hry/\xc4\x8c\xc3\xa1p/");  // "čáp" -> "Čáp"
    EXPECT_TRUE(folderExists(root + "/Hry/\xc4\x8c\xc3\xa1p"));
}

// Folder names the ANSI code page cannot hold keep their spelling as paths; only the text of a
// path, for a message, passes through the code page.
TEST(ResolvePath, KeepsNamesTheAnsiCodePageCannotHold) {
    struct Case {
        int codePage;
        const char* name;
    };
    for (const Case& c : {Case{1252, "\xc5\x98\xc3\xad\x7a\x65\x6e\xc3\xad letu"},   // "Řízení letu", English
                          Case{1250, "\xd0\x94\xd0\xbe\xd0\xba\xd1\x83\xd0\xbc\xd0\xb5\xd0\xbd\xd1\x82\xd1\x8b"},  // "Документы", Czech
                          Case{1252, "\xe6\x97\xa5\xe6\x9c\xac"}}) {                           // "日本"
        overrideAnsiCodePage(c.codePage);
        TempDir dir;
        fs::create_directories(dir.path() / c.name / "X-Plane");
        const std::string root = dir.path().string();
        EXPECT_EQ(resolvePath(root + "\\" + c.name + "\\x-plane\\"), root + "/" + c.name + "/X-Plane/") << c.name;
        EXPECT_TRUE(folderExists(root + "/" + c.name + "/X-Plane")) << c.name;
        EXPECT_EQ(nativePath(root + "/" + c.name), root + "/" + c.name);
        EXPECT_EQ(pathFromUtf8(c.name), c.name);
        EXPECT_EQ(pathText(root + "/" + c.name), utf8ToAnsi(root + "/" + c.name)) << c.name;
        EXPECT_NE(pathText(c.name).find('?'), std::string::npos) << c.name;
    }
    overrideAnsiCodePage(0);
}

TEST(ResolvePath, DriveLetterNamesTheWinePrefixDrive) {
    TempDir dir;
    fs::create_directories(dir / "drive_c");
    makeXPlaneTree(dir / "drive_c");
    fs::create_directories(dir / "prefix" / "dosdevices");
    fs::create_directory_symlink(dir / "drive_c", dir / "prefix" / "dosdevices" / "c:");
    const std::string device = (dir / "prefix" / "dosdevices" / "c:").string();
    {
        test::ScopedVariable prefix("WINEPREFIX", (dir / "prefix").c_str());
        EXPECT_EQ(resolvePath("c:\\x-plane\\resources\\default data\\"), device + "/X-Plane/Resources/Default Data/");
        EXPECT_EQ(resolvePath("C:\\X-Plane"), device + "/X-Plane");
        EXPECT_EQ(resolvePath("C:/x-plane/"), device + "/X-Plane/");
        EXPECT_TRUE(fileExists(resolvePath("c:\\x-plane\\resources\\default data\\earth_nav.dat")));
    }
    {
        // Without WINEPREFIX the prefix is ~/.wine.
        fs::create_directories(dir / "home" / ".wine" / "dosdevices");
        fs::create_directory_symlink(dir / "drive_c", dir / "home" / ".wine" / "dosdevices" / "d:");
        test::ScopedVariable prefix("WINEPREFIX", nullptr);
        test::ScopedVariable home("HOME", (dir / "home").c_str());
        EXPECT_EQ(resolvePath("D:\\x-plane\\"), (dir / "home").string() + "/.wine/dosdevices/d:/X-Plane/");
    }
}

// A leading "~" or "$HOME" names the home folder, as a shell reads it; elsewhere, or as the
// start of a longer name, it is part of the name.
TEST(ResolvePath, LeadingTildeOrHomeVariableNamesTheHomeFolder) {
    TempDir dir;
    fs::create_directories(dir / "pilot" / "X-Plane 12" / "Resources");
    const std::string home = (dir / "pilot").string();
    test::ScopedVariable variable("HOME", (home + "/").c_str());
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"~", home},
        {"~/", home + "/"},
        {"~/x-plane 12/resources/", home + "/X-Plane 12/Resources/"},
        {"~\\x-plane 12\\", home + "/X-Plane 12/"},
        {"$HOME/X-Plane 12", home + "/X-Plane 12"},
        {"${HOME}/x-plane 12", home + "/X-Plane 12"},
        {"$HOME", home},
        {"~pilot/x", "~pilot/x"},
        {"$HOMEDIR/x", "$HOMEDIR/x"},
        {home + "/~/x", home + "/~/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolvePath(c.text), c.expected) << c.text;

    // A folder of the command line is made absolute from the home folder too.
    EXPECT_EQ(absoluteFolder("~/X-Plane 12/"), home + "/X-Plane 12");
    EXPECT_EQ(absoluteFolder("$HOME"), home);

    test::ScopedVariable root("HOME", "/");
    EXPECT_EQ(resolvePath("~/"), "/");
    EXPECT_EQ(resolvePath("~"), "/");
}

TEST(ResolvePath, RelativeTextsStayRelative) {
    TempDir dir;
    makeXPlaneTree(dir.path());
    const fs::path saved = fs::current_path();
    setCurrentDirectory(dir.path().string());
    EXPECT_EQ(fs::current_path(), dir.path());
    EXPECT_EQ(resolvePath("x-plane\\resources\\"), "X-Plane/Resources/");
    EXPECT_EQ(resolvePath("missing/x-plane"), "missing/x-plane");
    fs::current_path(saved);
}
#endif

TEST(SetCurrentDirectory, IgnoresFailures) {
    const fs::path saved = fs::current_path();
    setCurrentDirectory("/no/such/folder/at/all");
    EXPECT_EQ(fs::current_path(), saved);
}

TEST(FileAndFolderExists, TellFilesFromFolders) {
    TempDir dir;
    makeXPlaneTree(dir.path());
    const std::string data = (dir / "X-Plane" / "Resources" / "Default Data").string();
    EXPECT_TRUE(folderExists(data));
    EXPECT_TRUE(folderExists(data + "/"));
    EXPECT_FALSE(fileExists(data));
    EXPECT_TRUE(fileExists(data + "/earth_nav.dat"));
    EXPECT_FALSE(folderExists(data + "/earth_nav.dat"));
#ifndef _WIN32
    EXPECT_FALSE(fileExists(data + "/EARTH_NAV.DAT"));  // existence checks are exact on Linux
#endif
    EXPECT_FALSE(fileExists(data + "/nd.mdb"));
    EXPECT_FALSE(folderExists(data + "/missing"));
}

#ifndef _WIN32
TEST(ExecutableDir, IsTheFolderOfTheRunningProgram) {
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    const std::string folder = executableDir();
    EXPECT_EQ(folder, fs::path(exe).parent_path().string());
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(folderExists(folder));
}
#endif

}  // namespace
}  // namespace kolmar::platform
