// SPDX-License-Identifier: GPL-3.0-or-later
// The folders the prompt offers when the settings file names none: X-Plane's installations as
// its lists in ~/.x-plane name them, under a home folder of the test's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/form.h"
#include "support/case_names.h"
#include "support/test_support.h"

namespace {

using kolmar::app::TForm1;
using kolmar::test::ScopedVariable;
using kolmar::test::TempDir;
using kolmar::test::writeFile;
namespace fs = std::filesystem;

// A program folder, a home folder with ~/.x-plane, and X-Plane installations below one
// temporary folder; "with" an installation holds earth_nav.dat in Resources/default data.
struct Machine {
    TempDir root;
    fs::path exeDir = root / "program";
    fs::path home = root / "home";
    ScopedVariable homeVariable{"HOME", home.c_str()};

    Machine() {
        fs::create_directories(exeDir);
        fs::create_directories(home / ".x-plane");
    }
    std::string installation(const std::string& name, bool withNavaidFile) {
        const fs::path data = root / name / "Resources" / "default data";
        fs::create_directories(data);
        if (withNavaidFile) writeFile(data / "earth_nav.dat", "x");
        return (root / name).string();
    }
    void writeList(const std::string& list, const std::string& text) { writeFile(home / ".x-plane" / list, text); }
    std::string dataFolder(const std::string& name) const { return (root / name / "Resources" / "default data").string() + "/"; }
};

struct ListCase {
    const char* name;
    std::string list12;  // the lines of x-plane_install_12.txt ("" for no file); @ stands for the root
    std::string list11;
    const char* offered;  // the installation whose data folder the prompt offers; nullptr: none
};

void PrintTo(const ListCase& test, std::ostream* os) { *os << test.name; }

class XPlaneLists : public ::testing::TestWithParam<ListCase> {};

std::string withRoot(std::string text, const std::string& root) {
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + root.size()))
        text.replace(at, 1, root);
    return text;
}

TEST_P(XPlaneLists, ThePromptOffersTheFirstInstallationThatHoldsTheNavaidFile) {
    const ListCase& test = GetParam();
    Machine machine;
    machine.installation("X-Plane 12", true);
    machine.installation("X-Plane 11", true);
    machine.installation("Empty", false);
    const std::string root = machine.root.path().string() + "/";
    if (!test.list12.empty()) machine.writeList("x-plane_install_12.txt", withRoot(test.list12, root));
    if (!test.list11.empty()) machine.writeList("x-plane_install_11.txt", withRoot(test.list11, root));
    TForm1 form({}, machine.exeDir.string());
    form.FormShow();
    ASSERT_FALSE(form.AskingForDatabase);
    EXPECT_EQ(form.controls.dirText, test.offered ? machine.dataFolder(test.offered) : form.state.XpPath);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XPlaneLists,
    ::testing::Values(ListCase{"TwelveWithTrailingSlash", "@X-Plane 12/\n", "", "X-Plane 12"},
                      ListCase{"TwelveBeforeEleven", "@X-Plane 12\n", "@X-Plane 11/\n", "X-Plane 12"},
                      ListCase{"ElevenAlone", "", "@X-Plane 11/\n", "X-Plane 11"},
                      ListCase{"FirstLineWithoutNavaidFileSkipped", "@Empty/\r\n@Missing/\r\n  @X-Plane 11/  \r\n", "",
                               "X-Plane 11"},
                      ListCase{"NoneHoldsIt", "@Empty/\n\n@Missing/", "@Empty", nullptr},
                      ListCase{"NoLists", "", "", nullptr}),
    kolmar::test::ByCaseName());

TEST(FolderProposals, AConfirmedOfferLeadsToTheDatabasePrompt) {
    Machine machine;
    machine.writeList("x-plane_install_12.txt", machine.installation("X-Plane 12", true) + "/\n");
    TForm1 form({}, machine.exeDir.string());
    form.FormShow();
    ASSERT_EQ(form.controls.dirText, machine.dataFolder("X-Plane 12"));
    EXPECT_FALSE(form.XpFound) << "an offer is only the prompt's text until the user confirms it";
    EXPECT_FALSE(form.controls.Button2Enabled);
    form.dirbClick();
    EXPECT_TRUE(form.XpFound);
    EXPECT_EQ(form.state.XpPath, machine.dataFolder("X-Plane 12"));
    EXPECT_TRUE(form.AskingForDatabase);
    EXPECT_EQ(form.controls.dirText, form.state.NdPath) << "no Flight Simulator 9 is recorded on Linux";
}

// A settings file that names an X-Plane folder is what the prompt shows, found or not; one
// whose key is empty names none.
TEST(FolderProposals, SettingsThatNameAFolderGetNoOffer) {
    for (const std::string& value : {std::string("/nowhere/x-plane"), std::string()}) {
        Machine machine;
        machine.writeList("x-plane_install_12.txt", machine.installation("X-Plane 12", true) + "/\n");
        writeFile(machine.exeDir / "kolmar.ini", "[Main]\r\nCestaXP=" + value + "\r\n");
        TForm1 form({}, machine.exeDir.string());
        form.FormShow();
        EXPECT_EQ(form.controls.dirText, value.empty() ? machine.dataFolder("X-Plane 12") : form.state.XpPath) << value;
    }
}

}  // namespace
