// SPDX-License-Identifier: GPL-3.0-or-later
// Folders whose names the ANSI code page cannot hold, named in a kolmar.ini written in UTF-8:
// a run finds and writes them as the file system spells them, and only the texts of the
// window pass through the code page.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/form.h"
#include "platform/code_page.h"
#include "support/conversion_run.h"

namespace {

using kolmar::app::TForm1;
using kolmar::test::fixture;
using kolmar::test::readFile;
using kolmar::test::ConversionRun;
namespace fs = std::filesystem;

struct Case {
    const char* name;
    int codePage;
    const char* home;      // the folder of kolmar.ini and of the originals kept
    const char* fsRoot;    // CestaND
    const char* xpRoot;    // CestaXP
    bool byteOrderMark;
};

class UnicodePaths : public ::testing::TestWithParam<Case> {};

TEST_P(UnicodePaths, ARunFindsAndWritesTheFoldersAsTheFileSystemSpellsThem) {
    const Case& c = GetParam();
    kolmar::platform::overrideAnsiCodePage(c.codePage);
    ConversionRun run({.program = c.home, .simulator = c.fsRoot, .xplaneFolder = c.xpRoot});
    if (c.byteOrderMark)
        kolmar::test::writeFile(run.programFolder / "kolmar.ini", "\xEF\xBB\xBF" + readFile(run.programFolder / "kolmar.ini"));
    const fs::path& home = run.programFolder;
    const fs::path& ndFolder = run.ndFolder;
    const fs::path& xpFolder = run.defaultData;
    TForm1& form = run.startForm();
    EXPECT_EQ(form.state.NdPath, ndFolder.string() + "/");
    EXPECT_EQ(form.state.XpPath, xpFolder.string() + "/");
    ASSERT_TRUE(form.controls.Button2Enabled);
    EXPECT_EQ(form.controls.Label2, xpFolder.string() + "/");
    // The layout line is a text of the window: the names it cannot hold show as "?" there.
    EXPECT_NE(form.controls.layoutLabel.find('?'), std::string::npos) << form.controls.layoutLabel;

    form.Button2Click();
    EXPECT_TRUE(run.closed);
    EXPECT_EQ(readFile(kolmar::test::originalsFolder(home, xpFolder.string() + "/") / "earth_nav.ori"),
              readFile(fixture("region/earth_nav.dat")));
    for (const char* name : {"earth_fix.dat", "earth_awy.dat", "earth_nav.dat"})
        EXPECT_EQ(kolmar::test::readCrlfLines(xpFolder / name).back(), "99") << name;
    // No folder or file named with "?" in place of a character was made.
    for (const auto& entry : fs::recursive_directory_iterator(run.root.path()))
        EXPECT_EQ(entry.path().string().find('?'), std::string::npos) << entry.path();
    kolmar::platform::overrideAnsiCodePage(0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnicodePaths,
    ::testing::Values(
        // "Łukasz" / "Документы" / "Řízení letu", in an English locale
        Case{"EnglishLocale", 1252, "\xc5\x81ukasz", "\xd0\x94\xd0\xbe\xd0\xba\xd1\x83\xd0\xbc\xd0\xb5\xd0\xbd\xd1\x82\xd1\x8b",
             "\xc5\x98\xc3\xad\x7a\x65\x6e\xc3\xad letu", false},
        // "日本" / "Letecké simulátory" (which Czech holds) / "Документы", in a Czech locale, the file with its mark
        Case{"CzechLocaleWithByteOrderMark", 1250, "\xe6\x97\xa5\xe6\x9c\xac", "Leteck\xc3\xa9 simul\xc3\xa1tory",
             "\xd0\x94\xd0\xbe\xd0\xba\xd1\x83\xd0\xbc\xd0\xb5\xd0\xbd\xd1\x82\xd1\x8b", true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// An X-Plane 11 folder "Řízení letu/X-Plane 11" in an English locale, on whose default data a
// form starts up.
struct Xp11FolderBeyondTheCodePage {
    ConversionRun run{{.xplane = kolmar::test::XPlaneData::Navaids1150, .xplaneFolder = "\xc5\x98\xc3\xadzen\xc3\xad letu/X-Plane 11"}};
    const fs::path& defaultData = run.defaultData;
    // The same folder as a text of the program: "Ř" is not in Windows-1252.
    const std::string defaultDataText = run.root.path().string() + "/?\xedzen\xed letu/X-Plane 11/Resources/default data/";

    Xp11FolderBeyondTheCodePage() { kolmar::platform::overrideAnsiCodePage(1252); }
    ~Xp11FolderBeyondTheCodePage() { kolmar::platform::overrideAnsiCodePage(0); }

    TForm1* form() { return &run.startForm(); }
};

// The warnings and messages of the run name the default data's files in the program's code
// page, as the window shows every text.
TEST(UnicodePathsInMessages, NameTheDefaultDataInTheCodePage) {
    {
        Xp11FolderBeyondTheCodePage setup;
        std::string fixes = readFile(setup.defaultData / "earth_fix.dat");
        fixes.insert(fixes.find('\n', fixes.find('\n') + 1) + 1, " 50.0 200.0 ABCDE ENRT LK 2105426\r\n");
        kolmar::test::writeFile(setup.defaultData / "earth_fix.dat", fixes);
        auto form = setup.form();
        ASSERT_TRUE(form->controls.Button2Enabled);
        form->Button2Click();
        EXPECT_EQ(form->state.warnings,
                  std::vector<std::string>{setup.defaultDataText +
                                           "earth_fix.dat: 1 row was passed over, with a number outside its range or "
                                           "a control character"});
    }
    {
        // The classic layouts are refused over X-Plane 11's fix and airway files.
        Xp11FolderBeyondTheCodePage setup;
        kolmar::test::writeFile(setup.defaultData / "earth_nav.dat", "I\r\nX-Plane navaids\r\n99\r\n");
        auto form = setup.form();
        const std::string start = "The default data in " + setup.defaultDataText + " holds earth_fix.dat";
        EXPECT_EQ(form->controls.layoutLabel.rfind(start, 0), 0u) << form->controls.layoutLabel;
    }
}

}  // namespace
