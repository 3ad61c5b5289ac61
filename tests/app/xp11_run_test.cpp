// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in the X-Plane 11/12 layouts on the region database with X-Plane 11 default data of
// the same box (tests/fixtures/xp11-region). Every written file set passes the strict check
// of the three layouts (XP-NAV1150, XP-FIX1101, XP-AWY1101).

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/form.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/conversion_run.h"
#include "support/layout_validator.h"

namespace {

using kolmar::app::TForm1;
using kolmar::test::ConversionRun;
using kolmar::test::hasLine;
using kolmar::test::readCrlfLines;
using kolmar::test::readFile;
using kolmar::test::writeFile;
namespace fs = std::filesystem;

// A run on the region database with X-Plane 11 default data (navaids 1150), asked for `request`
// (the layouts chosen by the default data when left to Auto).
kolmar::test::RunOptions xp11Options(kolmar::xp11::LayoutRequest request = kolmar::xp11::LayoutRequest::Auto) {
    kolmar::test::RunOptions options;
    options.xplane = kolmar::test::XPlaneData::Navaids1150;
    options.layout = request;
    return options;
}

TEST(Xp11Run, WritesTheThreeLayoutsIntoANewCustomDataFolder) {
    ConversionRun setup(xp11Options());
    const auto before = setup.defaultDataFiles();
    TForm1* form = &setup.startForm();
    EXPECT_EQ(form->controls.layoutLabel, "X-Plane 11 and 12 (navaids 1150, fixes 1101, airways 1100) into " +
                                              setup.xplane.string() + "/Custom Data/");
    form->Button2Click();

    const fs::path custom = setup.xplane / "Custom Data";
    EXPECT_THAT(setup.findings(), testing::IsEmpty());
    EXPECT_EQ(setup.defaultDataFiles(), before);  // the default data is never written
    // Custom Data held nothing to keep: the old navaid file read is the default data's itself,
    // and its folder of originals holds only the report of what was left out.
    for (const char* name : {"earth_nav.ori", "earth_fix.ori", "earth_awy.ori"})
        EXPECT_FALSE(fs::exists(setup.originals() / name)) << name;
    EXPECT_TRUE(fs::exists(setup.originals() / "left_out.txt"));
    EXPECT_EQ(form->state.originalNavaidFile(), (setup.defaultData / "earth_nav.dat").string());

    const auto nav = readCrlfLines(custom / "earth_nav.dat");
    const auto fix = readCrlfLines(custom / "earth_fix.dat");
    const auto awy = readCrlfLines(custom / "earth_awy.dat");
    ASSERT_GE(nav.size(), 3u);
    EXPECT_EQ(nav[1].substr(0, 30), "1150 Version - data cycle 1310");
    // The VOR-DME OKF lies in Austria's region; BNO in the Czech one.
    EXPECT_TRUE(hasLine(nav, " 3 ", "OKF  ENRT LO DESNA VOR-DME")) << readFile(custom / "earth_nav.dat");
    EXPECT_TRUE(hasLine(nav, " 3 ", "BNO  ENRT LK BRNO VOR-DME"));
    // The localizer of EDDC 04 keeps the old file's position and magnetic course (39 x 360 +
    // 40.830); the inner marker of LZZI comes over unchanged.
    EXPECT_TRUE(hasLine(nav, " 4  51.14605278  013.78412222", "14080.830 IDRE EDDC ED 04 ILS-cat-II"));
    EXPECT_TRUE(hasLine(nav, " 9  49.229885100   18.602333070", "63.680 ZNA  LZZI LZ 06 IM"));
    EXPECT_TRUE(hasLine(fix, " 48.53861100", "ABABI ENRT ED 2105426"));
    // A waypoint that is a navaid of the database is no fix; airways refer to the navaid.
    EXPECT_FALSE(hasLine(fix, " ", " BNO "));
    EXPECT_TRUE(hasLine(awy, "", " BNO   LK  3 ") || hasLine(awy, "BNO   LK  3", ""));

    // The three fixes that share ident and region with another fix 10 to 74 km away (DM072,
    // PR816, WW116) are written too; nothing is left out. The airway end PT, a DME of the
    // database, gets a fix of its own.
    EXPECT_TRUE(hasLine(fix, " 48.38073300  011.87461900", "DM072 ENRT ED"));
    EXPECT_TRUE(hasLine(fix, " 48.38085000  012.00622000", "DM072 ENRT ED"));
    ASSERT_NE(form->layoutRun(), nullptr);
    EXPECT_EQ(form->layoutRun()->unresolved.fixes, 0u);
    EXPECT_EQ(form->layoutRun()->unresolved.navaids, 0u);
    EXPECT_EQ(form->layoutRun()->unresolved.segments, 0u);
    EXPECT_EQ(form->layoutRun()->unresolved.madeFixes, 1u);
    EXPECT_EQ(form->unresolvedSummary(),
              "Left out as unresolved: 0 fixes, 0 navaids, 0 airway segments; fixes made for airway ends: 1 (see " +
                  (setup.originals() / "left_out.txt").string() + ")");
}

// The steps follow the data: the airway segments are gathered first, the airway file is
// written after the fixes and navaids that its ends name, and the report comes last.
TEST(Xp11Run, StepTimesNameTheStepsInTheOrderOfTheData) {
    ConversionRun setup(xp11Options());
    TForm1* form = &setup.startForm();
    form->Button2Click();
    std::vector<std::string> steps;
    for (const auto& step : form->stepTimes()) steps.push_back(step.step);
    EXPECT_EQ(steps, (std::vector<std::string>{"connect and prepare", "copy of earth_nav.dat", "airway segments",
                                               "keys handed to the writer", "existing navaid file", "navaids", "ILSes",
                                               "navaid rows and fixes", "navaid file", "airway file",
                                               "left-out report", "keys written into nd.mdb",
                                               "writing of keys beside the passes"}));
    EXPECT_FALSE(form->controls.Panel3Visible);
}

// Default data saved by another program (CR line ends, UTF-8 with its mark, UTF-16 of either
// byte order with or without its mark) is the same data: the same layouts and files, and the
// default data stays as it was.
TEST(Xp11Run, DefaultDataInEveryEncodingGivesTheSameFiles) {
    ConversionRun plain(xp11Options());
    plain.startForm().Button2Click();
    const auto expected = plain.writtenFiles();
    for (const kolmar::test::NamedForm& form : kolmar::test::kSavedForms) {
        ConversionRun setup(xp11Options());
        for (const char* name : {"earth_nav.dat", "earth_fix.dat", "earth_awy.dat"})
            writeFile(setup.defaultData / name, kolmar::test::savedAs(readFile(setup.defaultData / name), form.form));
        const auto before = setup.defaultDataFiles();
        setup.startForm().Button2Click();
        EXPECT_EQ(setup.defaultDataFiles(), before) << form.name;
        EXPECT_EQ(setup.writtenFiles(), expected) << form.name;
    }
}

// Whatever X-Plane 11's earth_nav.dat holds (a text in an encoding no reader knows, no version
// line, nothing), its default data is never written: beside its fix and airway files of
// X-Plane 11 the classic layouts are refused, and every file stays as it was.
TEST(Xp11Run, TheDefaultDataIsNeverWrittenWhateverItsNavaidFileHolds) {
    const std::string utf32 = std::string("I\0\0\0\r\0\0\0\n\0\0\0", 12);
    for (const std::string& navaids : {utf32, std::string("I\r\nX-Plane navaids\r\n99\r\n"), std::string()}) {
        ConversionRun setup(xp11Options());
        writeFile(setup.defaultData / "earth_nav.dat", navaids);
        const auto before = setup.defaultDataFiles();
        TForm1* form = &setup.startForm();
        EXPECT_THAT(form->controls.layoutLabel, testing::HasSubstr("the default data is not written"));
        EXPECT_THAT(kolmar::test::errorOf([&] { form->Button2Click(); }),
                    testing::HasSubstr("holds earth_fix.dat of version 1101 (X-Plane 11 or 12)"));
        EXPECT_EQ(setup.defaultDataFiles(), before);
        EXPECT_FALSE(fs::exists(setup.xplane / "Custom Data"));
    }
}

// An apt.dat that is a named pipe or a link to /dev/zero ends the run naming it, at once.
TEST(Xp11Run, AnAirportFileThatIsNoRegularFileIsRefused) {
    for (const bool pipe : {true, false}) {
        ConversionRun setup(xp11Options());
        const fs::path folder = setup.xplane / "Global Scenery" / "Global Airports" / "Earth nav data";
        fs::create_directories(folder);
        if (pipe)
            ASSERT_EQ(::mkfifo((folder / "apt.dat").c_str(), 0600), 0);
        else
            fs::create_symlink("/dev/zero", folder / "apt.dat");
        const auto before = setup.defaultDataFiles();
        TForm1* form = &setup.startForm();
        EXPECT_EQ(kolmar::test::errorOf([&] { form->Button2Click(); }),
                  "Cannot read " + (folder / "apt.dat").string() + ": " +
                      (pipe ? "it is a named pipe (FIFO)" : "it is a device"));
        EXPECT_EQ(setup.defaultDataFiles(), before);
    }
}

// Rows of the old navaid file and of the default data with a number outside its range or a
// control character are passed over, each file's count a warning of the run; the files
// written pass the check of the layouts.
TEST(Xp11Run, RowsOutsideTheirRangesArePassedOverAndCounted) {
    ConversionRun setup(xp11Options());
    const fs::path custom = setup.xplane / "Custom Data";
    fs::create_directory(custom);
    fs::permissions(custom, fs::perms::all);
    writeFile(custom / "earth_nav.dat",
              "I\r\n1150 Version - data cycle 1310, build 20131001, metadata NavXP1150. Another provider.\r\n"
              " 4  51.14700000   13.78500000    703  11050    18 1000000000000000000000000 IDRE EDDC ED 04 ILS-cat-II\r\n"
              " 7  51.07500000   13.68800000    755      0     0      41.000 IDRE EDDC ED 04 O\x01M\r\n"
              " 4  50.20100000   12.93000000   1988  11155    18   79419.964 KVY  LKKV LK 29 ILS-cat-I\r\n"
              "99\r\n");
    std::string fixes = readFile(setup.defaultData / "earth_fix.dat");
    fixes.insert(fixes.find("\n", fixes.find("\n") + 1) + 1, " 50.0 200.0 ABCDE ENRT LK 2105426\r\n");
    writeFile(setup.defaultData / "earth_fix.dat", fixes);
    TForm1* form = &setup.startForm();
    form->Button2Click();
    EXPECT_THAT(setup.findings(), testing::IsEmpty());
    EXPECT_THAT(form->state.warnings,
                testing::IsSupersetOf({(setup.defaultData / "earth_fix.dat").string() +
                                           ": 1 row was passed over, with a number outside its range or a control "
                                           "character",
                                       (setup.originals() / "earth_nav.ori").string() +
                                           ": 2 rows were passed over, with a number outside its range or a control "
                                           "character"}));
    EXPECT_EQ(readFile(custom / "earth_nav.dat").find("O M"), std::string::npos);
}

// Where no provider's navaid file is in Custom Data, the default data's navaid file is also the
// old navaid file: its rows passed over are counted once, as it loads, and warned of once.
TEST(Xp11Run, RowsPassedOverInTheDefaultDataReadAlsoAsTheOldNavaidFileAreWarnedOfOnce) {
    ConversionRun setup(xp11Options());
    std::string navaids = readFile(setup.defaultData / "earth_nav.dat");
    navaids.insert(navaids.find('\n', navaids.find('\n') + 1) + 1,
                   " 3  50.00000000  300.00000000    300 11390 130   -3.5 OKX  ENRT LK PRAHA VOR-DME\r\n");
    writeFile(setup.defaultData / "earth_nav.dat", navaids);
    TForm1* form = &setup.startForm();
    form->Button2Click();
    EXPECT_EQ(form->state.warnings,
              std::vector<std::string>{(setup.defaultData / "earth_nav.dat").string() +
                                       ": 1 row was passed over, with a number outside its range or a control "
                                       "character"});
}

TEST(Xp11Run, UsesCustomDataInAnotherLetterCase) {
    ConversionRun setup(xp11Options());
    fs::create_directory(setup.xplane / "custom data");
    fs::permissions(setup.xplane / "custom data", fs::perms::all);
    TForm1* form = &setup.startForm();
    form->Button2Click();
    EXPECT_TRUE(fs::exists(setup.xplane / "custom data" / "earth_fix.dat"));
    EXPECT_FALSE(fs::exists(setup.xplane / "Custom Data"));
    for (const auto& finding : kolmar::xp11::validateNavdataFolder(setup.xplane / "custom data"))
        ADD_FAILURE() << describe(finding);
}

TEST(Xp11Run, AReadOnlyCustomDataFailsTheRunAndLeavesEverythingAsItWas) {
    ConversionRun setup(xp11Options());
    const fs::path custom = setup.xplane / "Custom Data";
    fs::create_directory(custom);
    fs::permissions(custom, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const auto before = setup.defaultDataFiles();
    const std::string message = setup.runAsNobody();
    fs::permissions(custom, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_THAT(message, testing::HasSubstr("File access denied"));
    EXPECT_TRUE(fs::is_empty(custom));
    EXPECT_EQ(setup.defaultDataFiles(), before);
}

// An old navaid file in Custom Data of another provider, in each newer layout, with one ILS
// of the database (IDRE at EDDC, runway 04), its outer marker and (1200) a runway threshold
// of an approach path, and the localizer and DME of another (KVY at LKKV, runway 29). Its rows
// are read and it is kept as earth_nav.ori, across runs.
struct OldFileCase {
    const char* name;
    int version;
    const char* localizerFigure;
    const char* expectedFigure;  // of the written localizer
};

void PrintTo(const OldFileCase& test, std::ostream* os) { *os << test.name; }

class OldNavaidFiles : public testing::TestWithParam<OldFileCase> {};

TEST_P(OldNavaidFiles, AreReadInTheirLayout) {
    const OldFileCase& c = GetParam();
    ConversionRun setup(xp11Options());
    const fs::path custom = setup.xplane / "Custom Data";
    fs::create_directory(custom);
    fs::permissions(custom, fs::perms::all);
    const std::string old =
        "I\r\n" + std::to_string(c.version) +
        " Version - data cycle 1310, build 20131001, metadata NavXP" + std::to_string(c.version) +
        ". Another provider.\r\n"
        " 3  49.15006400   16.69258100    800  11390   130       4.500 BNO  ENRT LK BRNO VOR-DME\r\n"
        " 4  51.14700000   13.78500000    703  11050    18 " + c.localizerFigure + " IDRE EDDC ED 04 ILS-cat-II\r\n"
        " 7  51.07500000   13.68800000    755      0     0      41.000 IDRE EDDC ED 04 OM\r\n"
        " 4  50.20100000   12.93000000   1988  11155    18 " + c.localizerFigure + " KVY  LKKV LK 29 ILS-cat-I\r\n"
        // X-Plane's own data names an ILS DME by its airport, with no runway column.
        "12  50.20000000   12.92000000   1988  11155    18       0.400 KVY  LKKV LK KARLOVY VARY DME-ILS\r\n" +
        (c.version >= 1200 ? "16  51.12260000   13.75190000    755  56789    50  300040.830 R04Z EDDC ED 04 WAAS W04A\r\n" : "") +
        "99\r\n";
    writeFile(custom / "earth_nav.dat", old);
    const std::string providersFixes = "I\r\n1101 Version - data cycle 1310, metadata FixXP1101. Another provider.\r\n99\r\n";
    writeFile(custom / "earth_fix.dat", providersFixes);
    TForm1* form = &setup.startForm();
    form->Button2Click();

    EXPECT_EQ(readFile(setup.originals() / "earth_nav.ori"), old);
    // The provider's fix file, which the run replaced, is kept too; it had no airway file.
    EXPECT_EQ(readFile(setup.originals() / "earth_fix.ori"), providersFixes);
    EXPECT_FALSE(fs::exists(setup.originals() / "earth_awy.ori"));
    const std::vector<std::string> firstRun = readCrlfLines(custom / "earth_nav.dat");
    EXPECT_THAT(setup.findings(), testing::IsEmpty());
    const auto nav = readCrlfLines(custom / "earth_nav.dat");
    EXPECT_TRUE(hasLine(nav, " 4  51.14700000  013.78500000", std::string(c.expectedFigure) + " IDRE EDDC ED 04"))
        << readFile(custom / "earth_nav.dat");
    EXPECT_TRUE(hasLine(nav, " 7  51.07500000   13.68800000", "41.000 IDRE EDDC ED 04 OM"));
    // The ILS DME takes the old file's position and bias, found through its localizer's ident.
    EXPECT_TRUE(hasLine(nav, "12  50.20000000  012.92000000", "0.400 KVY  LKKV LK 29 DME-ILS"));
    // The VOR's variation comes from the old file.
    EXPECT_TRUE(hasLine(nav, " 3  49.15006400  016.69258100", "4.500 BNO  ENRT LK"));
    if (c.version >= 1200) {
        EXPECT_TRUE(hasLine(nav, "16  51.12260000", "R04Z EDDC ED 04 WAAS W04A"));
    }

    // A second run finds its own output in Custom Data: the provider's files kept stay as they
    // were, and their rows are read again.
    TForm1* again = &setup.startForm();
    again->Button2Click();
    EXPECT_EQ(readFile(setup.originals() / "earth_nav.ori"), old);
    EXPECT_EQ(readFile(setup.originals() / "earth_fix.ori"), providersFixes);
    EXPECT_EQ(readCrlfLines(custom / "earth_nav.dat"), firstRun);
    EXPECT_THAT(setup.findings(), testing::IsEmpty());
}

const OldFileCase kOldFileCases[] = {
    // 1100: the localizer's figure is its true bearing; the magnetic course then comes from the
    // variation of the default data's VOR nearest to it (DRN, 2.0 east: 40.8 - 2 = 39).
    {"Version1100", 1100, "     40.830", "14080.830"},
    // 1150 and 1200: the magnetic course (here 38) x 360 + the true bearing.
    {"Version1150", 1150, "  13720.830", "13720.830"},
    {"Version1200", 1200, "  13720.830", "13720.830"},
};

INSTANTIATE_TEST_SUITE_P(Layouts, OldNavaidFiles, testing::ValuesIn(kOldFileCases),
                         kolmar::test::ByCaseName());

// The old navaid file as some editors save it: in UTF-16 (with or without a byte-order mark)
// or with CR alone ending its lines; its rows are read like the same text.
struct EncodingCase {
    const char* name;
    std::string (*encode)(const std::string&);
};

std::string utf16LittleEndianWithMark(const std::string& text) {
    std::string bytes = "\xFF\xFE";
    for (char c : text) (bytes += c) += '\0';
    return bytes;
}

std::string utf16BigEndian(const std::string& text) {
    std::string bytes;
    for (char c : text) (bytes += '\0') += c;
    return bytes;
}

std::string crAlone(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\n') out += c;
    return out;
}

void PrintTo(const EncodingCase& test, std::ostream* os) { *os << test.name; }

class OldNavaidFileEncodings : public testing::TestWithParam<EncodingCase> {};

TEST_P(OldNavaidFileEncodings, AreReadAsTheirText) {
    ConversionRun setup(xp11Options());
    const fs::path custom = setup.xplane / "Custom Data";
    fs::create_directory(custom);
    fs::permissions(custom, fs::perms::all);
    writeFile(custom / "earth_nav.dat",
              GetParam().encode("I\r\n1150 Version - data cycle 1310, build 20131001, metadata NavXP1150.\r\n"
                                " 4  51.14700000   13.78500000    703  11050    18   13720.830 IDRE EDDC ED 04 ILS-cat-II\r\n"
                                "99\r\n"));
    TForm1* form = &setup.startForm();
    form->Button2Click();
    EXPECT_TRUE(hasLine(readCrlfLines(custom / "earth_nav.dat"), " 4  51.14700000  013.78500000",
                        "13720.830 IDRE EDDC ED 04"))
        << readFile(custom / "earth_nav.dat");
    EXPECT_THAT(setup.findings(), testing::IsEmpty());
}

const EncodingCase kEncodingCases[] = {
    {"Utf16LittleEndianWithMark", utf16LittleEndianWithMark},
    {"Utf16BigEndianWithoutMark", utf16BigEndian},
    {"CrAlone", crAlone},
};

INSTANTIATE_TEST_SUITE_P(Encodings, OldNavaidFileEncodings, testing::ValuesIn(kEncodingCases),
                         kolmar::test::ByCaseName());

// Default data without a fix or navaid gives nothing a region: every row is left out, and the
// report beside earth_nav.ori lists each once with its reason.
TEST(Xp11Run, WithoutDefaultDataEverythingIsLeftOutAndListed) {
    ConversionRun setup(xp11Options());
    writeFile(setup.defaultData / "earth_fix.dat", "I\r\n1101 Version - data cycle 1310\r\n\r\n99\r\n");
    writeFile(setup.defaultData / "earth_nav.dat", "I\r\n1150 Version - data cycle 1310\r\n\r\n99\r\n");
    TForm1* form = &setup.startForm();
    form->Button2Click();
    ASSERT_NE(form->layoutRun(), nullptr);
    const kolmar::xp11::UnresolvedCounts& left = form->layoutRun()->unresolved;
    EXPECT_GT(left.fixes, 900u);
    EXPECT_GT(left.navaids, 100u);
    EXPECT_GT(left.segments, 500u);
    EXPECT_EQ(left.madeFixes, 0u);

    const auto report = setup.leftOut();
    ASSERT_EQ(report.size(), 1 + left.total());
    EXPECT_EQ(report[0], "Left out as unresolved: " + std::to_string(left.fixes) + " fixes, " +
                             std::to_string(left.navaids) + " navaids, " + std::to_string(left.segments) +
                             " airway segments; fixes made for airway ends: 0");
    std::size_t fixes = 0, navaids = 0, segments = 0;
    for (std::size_t i = 1; i < report.size(); ++i) {
        const std::string& line = report[i];
        if (line.rfind("fix ", 0) == 0) {
            ++fixes;
            EXPECT_THAT(line, testing::EndsWith(": no ICAO region, since X-Plane's default data holds no fix or navaid"));
        } else if (line.rfind("navaid row ", 0) == 0) {
            ++navaids;
            EXPECT_THAT(line, testing::EndsWith(": no ICAO region, since X-Plane's default data holds no fix or navaid"));
        } else if (line.rfind("airway segment ", 0) == 0) {
            ++segments;
            EXPECT_THAT(line, testing::HasSubstr(" names nothing written"));
        } else {
            ADD_FAILURE() << line;
        }
    }
    EXPECT_EQ(fixes, left.fixes);
    EXPECT_EQ(navaids, left.navaids);
    // One line for each level of a segment.
    EXPECT_EQ(segments, left.segments);
    EXPECT_THAT(report, testing::Contains(testing::StartsWith("fix ABABI at 48.538611 12.947778: ")));
}

TEST(Xp11Run, TheClassicLayoutCanBeRequested) {
    ConversionRun setup(xp11Options(kolmar::xp11::LayoutRequest::Classic));
    TForm1* form = &setup.startForm();
    EXPECT_EQ(form->controls.layoutLabel, "X-Plane 8 to 10 (navaids 810, fixes 600, airways 640) into " +
                                              setup.defaultData.string() + "/");
    form->Button2Click();
    EXPECT_EQ(form->layoutRun(), nullptr);
    EXPECT_FALSE(fs::exists(setup.xplane / "Custom Data"));
    EXPECT_EQ(readCrlfLines(setup.defaultData / "earth_fix.dat")[1].substr(0, 12), "600 Version ");
}

}  // namespace
