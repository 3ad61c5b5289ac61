// SPDX-License-Identifier: GPL-3.0-or-later
// Folders whose names the ANSI code page cannot hold, named in a kolmar.ini written in UTF-8:
// a run finds and writes them as the file system spells them, and only the texts of the
// window pass through the code page.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/form.h"
#include "platform/code_page.h"
#include "support/test_support.h"

namespace {

using kolmar::app::TForm1;
using kolmar::test::fixture;
using kolmar::test::readFile;
using kolmar::test::TempDir;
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
    TempDir root;
    const fs::path home = root / c.home;
    const fs::path ndFolder = root / c.fsRoot / "feelthere" / "nd";
    const fs::path xpFolder = root / c.xpRoot / "Resources" / "default data";
    for (const fs::path& folder : {home, ndFolder, xpFolder}) fs::create_directories(folder);
    fs::copy_file(fixture("region/nd.mdb"), ndFolder / "nd.mdb");
    fs::copy_file(fixture("region/earth_nav.dat"), xpFolder / "earth_nav.dat");
    kolmar::test::writeFile(home / "kolmar.ini", std::string(c.byteOrderMark ? "\xEF\xBB\xBF" : "") +
                                                    "[Main]\r\nCestaND=" + (root / c.fsRoot).string() +
                                                    "\r\nCestaXP=" + (root / c.xpRoot).string() + "\r\n");
    bool closed = false;
    kolmar::app::FormHost host;
    host.close = [&closed] { closed = true; };
    TForm1 form(host, home.string());
    form.FormShow();
    EXPECT_EQ(form.state.NdPath, ndFolder.string() + "/");
    EXPECT_EQ(form.state.XpPath, xpFolder.string() + "/");
    ASSERT_TRUE(form.controls.Button2Enabled);
    EXPECT_EQ(form.controls.Label2, xpFolder.string() + "/");
    // The layout line is a text of the window: the names it cannot hold show as "?" there.
    EXPECT_NE(form.controls.layoutLabel.find('?'), std::string::npos) << form.controls.layoutLabel;

    form.Button2Click();
    EXPECT_TRUE(closed);
    EXPECT_EQ(readFile(kolmar::test::originalsFolder(home, xpFolder.string() + "/") / "earth_nav.ori"),
              readFile(fixture("region/earth_nav.dat")));
    for (const char* name : {"earth_fix.dat", "earth_awy.dat", "earth_nav.dat"})
        EXPECT_EQ(kolmar::test::readCrlfLines(xpFolder / name).back(), "99") << name;
    // No folder or file named with "?" in place of a character was made.
    for (const auto& entry : fs::recursive_directory_iterator(root.path()))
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
