// SPDX-License-Identifier: GPL-3.0-or-later
// The rule that chooses the folders of "kolmar.ini" and "earth_nav.ori": the folder named
// with --home, else the program's folder when it holds kolmar.ini, else the XDG folders.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/settings_folders.h"
#include "support/case_names.h"
#include "support/test_support.h"

// The XDG folders are those of POSIX systems; Windows' folders have their own test.
#ifndef _WIN32
namespace {

using kolmar::platform::chooseSettingsFolders;
using kolmar::platform::SettingsFolders;
using kolmar::test::ScopedVariable;
using kolmar::test::TempDir;
using kolmar::test::writeFile;
namespace fs = std::filesystem;
using Origin = SettingsFolders::Origin;

// What the XDG variables hold in a case.
enum class Xdg { Set, Unset, Empty, Relative };

struct Case {
    const char* name;
    bool iniBesideProgram;
    bool iniInUserFolder;  // in the folder the XDG rule gives
    Xdg xdg;
    bool homeGiven;
    Origin origin;
    // Below the case's temporary folder.
    const char* settingsFolder;
    const char* dataFolder;
    std::vector<const char*> searched;
    bool found;
};

const Case kCases[] = {
    {"BesideTheProgramWinsOverTheXdgFolders", true, true, Xdg::Set, false, Origin::BesideProgram, "program",
     "program", {"program"}, true},
    {"XdgVariablesSet", false, true, Xdg::Set, false, Origin::UserFolders, "config/kolmar", "data/kolmar",
     {"program", "config/kolmar"}, true},
    {"XdgVariablesUnsetGiveTheDefaultsBelowHome", false, true, Xdg::Unset, false, Origin::UserFolders,
     "home/.config/kolmar", "home/.local/share/kolmar", {"program", "home/.config/kolmar"}, true},
    {"EmptyXdgVariablesCountAsUnset", false, false, Xdg::Empty, false, Origin::UserFolders, "home/.config/kolmar",
     "home/.local/share/kolmar", {"program", "home/.config/kolmar"}, false},
    {"RelativeXdgVariablesAreIgnored", false, true, Xdg::Relative, false, Origin::UserFolders,
     "home/.config/kolmar", "home/.local/share/kolmar", {"program", "home/.config/kolmar"}, true},
    {"NoSettingsFileAnywhere", false, false, Xdg::Set, false, Origin::UserFolders, "config/kolmar", "data/kolmar",
     {"program", "config/kolmar"}, false},
    {"HomeWinsOverBoth", true, true, Xdg::Set, true, Origin::Home, "given", "given", {"given"}, false},
};

void PrintTo(const Case& test, std::ostream* os) { *os << test.name; }

class SettingsFoldersTest : public testing::TestWithParam<Case> {};

TEST_P(SettingsFoldersTest, ChoosesTheFolders) {
    const Case& c = GetParam();
    TempDir root;
    auto at = [&root](const char* relative) { return (root.path() / relative).string(); };

    ScopedVariable home("HOME", at("home").c_str());
    const char* config = nullptr;
    const char* data = nullptr;
    std::string configValue = at("config"), dataValue = at("data");
    switch (c.xdg) {
        case Xdg::Set: config = configValue.c_str(); data = dataValue.c_str(); break;
        case Xdg::Unset: break;
        case Xdg::Empty: config = ""; data = ""; break;
        case Xdg::Relative: config = "config"; data = "data"; break;
    }
    ScopedVariable configHome("XDG_CONFIG_HOME", config);
    ScopedVariable dataHome("XDG_DATA_HOME", data);

    fs::create_directories(root / "program");
    fs::create_directories(root / "given");
    if (c.iniBesideProgram) writeFile(root / "program" / "kolmar.ini", "[Main]\r\n");
    if (c.iniInUserFolder) {
        const fs::path folder = c.xdg == Xdg::Set ? root / "config" / "kolmar" : root / "home" / ".config" / "kolmar";
        fs::create_directories(folder);
        writeFile(folder / "kolmar.ini", "[Main]\r\n");
    }

    const SettingsFolders folders = chooseSettingsFolders(at("program"), c.homeGiven ? at("given") : "");
    EXPECT_EQ(folders.origin, c.origin);
    EXPECT_EQ(folders.settingsFolder, at(c.settingsFolder));
    EXPECT_EQ(folders.settingsFile(), at(c.settingsFolder) + "/kolmar.ini");
    EXPECT_EQ(folders.dataFolder, at(c.dataFolder));
    std::vector<std::string> searched;
    for (const char* folder : c.searched) searched.push_back(at(folder));
    EXPECT_EQ(folders.searched, searched);
    EXPECT_EQ(folders.settingsFileFound, c.found);
    // Choosing creates nothing.
    EXPECT_FALSE(fs::exists(root / "data"));
    EXPECT_FALSE(fs::exists(root / "home" / ".local"));
}

// A missing kolmar.ini is to be put where the user keeps settings: the program's folder is
// offered only when it is the user's own, never a folder of installed programs.
TEST(SettingsFilePlaces, OfferOnlyTheUsersOwnFolders) {
    TempDir root;
    fs::create_directories(root / "program");
    fs::create_directories(root / "readonly");
    fs::permissions(root / "readonly", fs::perms(0555));
    ScopedVariable configHome("XDG_CONFIG_HOME", (root / "config").c_str());
    const std::string user = (root / "config" / "kolmar").string();
    const std::string program = (root / "program").string();
    const struct {
        std::string programFolder;
        std::string home;
        std::vector<std::string> places;
    } cases[] = {
        {program, "", {program, user}},
        {"/usr/bin", "", {user}},
        {"/usr/local/bin", "", {user}},
        {"/bin", "", {user}},
        {"/usr", "", {user}},
        {program, program, {program}},  // the folder given with --home
        {"/usr/bin", "/usr/bin", {"/usr/bin"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kolmar::platform::settingsFilePlaces(chooseSettingsFolders(c.programFolder, c.home)), c.places)
            << c.programFolder;

    // A program folder the user may not write into (as root: as "nobody", for whom the
    // permissions hold).
    fs::permissions(root.path(), fs::perms(0755));
    kolmar::test::AsNobody nobody;
    EXPECT_EQ(kolmar::platform::settingsFilePlaces(chooseSettingsFolders((root / "readonly").string(), "")),
              std::vector<std::string>{user});
}

TEST(SettingsFileTemplate, NamesTheSectionAndBothKeysWithLinuxFolders) {
    const std::string text = kolmar::platform::settingsFileTemplate();
    for (const char* part : {"[Main]\n", "\n    CestaND=c:\\Program Files\\Microsoft Games\\Flight Simulator 9\n",
                             "\n    CestaXP=~/X-Plane 12\n", "feelthere/nd/"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
    // It ends with the lines of the file (which the window shows too), indented.
    EXPECT_EQ(kolmar::platform::settingsFileExample(),
              "[Main]\nCestaND=c:\\Program Files\\Microsoft Games\\Flight Simulator 9\nCestaXP=~/X-Plane 12\n");
    EXPECT_TRUE(text.ends_with("\n    [Main]\n    CestaND=c:\\Program Files\\Microsoft Games\\Flight Simulator 9\n"
                               "    CestaXP=~/X-Plane 12\n"))
        << text;
}

INSTANTIATE_TEST_SUITE_P(Rule, SettingsFoldersTest, testing::ValuesIn(kCases),
                         kolmar::test::ByCaseName());

}  // namespace
#endif
