// SPDX-License-Identifier: GPL-3.0-or-later
// The run on a copy of the region fixture (tests/fixtures/region: nd.mdb written by an
// independent Jet library, earth_nav.dat a real X-Plane extract).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "app/form.h"
#include "platform/error.h"
#include "support/conversion_run.h"

namespace {

using kolmar::app::FormHost;
using kolmar::app::TForm1;
using kolmar::test::ConversionRun;
using kolmar::test::fixture;
using kolmar::test::readFile;
namespace fs = std::filesystem;

TEST(RunTest, PassesRunInOrderAndTheProgramCloses) {
    ConversionRun setup;
    FormHost host = setup.host();
    TForm1* form = nullptr;
    std::vector<std::string> captions;
    host.pumpMessages = [&] {
        const std::string& caption = form->controls.Label3;
        if (captions.empty() || captions.back() != caption) captions.push_back(caption);
    };
    form = &setup.startForm(host);
    const std::string before = readFile(setup.defaultData / "earth_nav.dat");
    struct stat original {};
    ASSERT_EQ(::stat((setup.defaultData / "earth_nav.dat").c_str(), &original), 0);

    form->Button2Click();

    EXPECT_TRUE(setup.closed);
    EXPECT_EQ(captions, (std::vector<std::string>{"P\xF8" "enos Airways", "P\xF8" "enos NDB+VOR",
                                                        "P\xF8" "enos ILS", "P\xF8" "enos FIX"}));
    EXPECT_FALSE(form->controls.Panel3Visible);
    EXPECT_EQ(form->controls.gaugeProgress, form->controls.gaugeMaximum);
    // The copy holds the navaid file as it was, with its time stamp in two-second steps.
    EXPECT_EQ(readFile(setup.originals() / "earth_nav.ori"), before);
    struct stat copy {};
    ASSERT_EQ(::stat((setup.originals() / "earth_nav.ori").c_str(), &copy), 0);
    EXPECT_EQ(copy.st_mtime, original.st_mtime - original.st_mtime % 2);
    for (const char* name : {"earth_fix.dat", "earth_awy.dat", "earth_nav.dat"}) {
        auto lines = kolmar::test::readCrlfLines(setup.defaultData / name);
        ASSERT_GE(lines.size(), 5u) << name;
        EXPECT_EQ(lines.front(), "I");
        EXPECT_EQ(lines.back(), "99");
    }
    ASSERT_EQ(form->state.written.size(), 3u);
    EXPECT_EQ(form->state.written.back().path, setup.defaultData.string() + "/earth_nav.dat");
}

TEST(RunTest, RefusedOrCancelledLoginWritesAndCopiesNothing) {
    struct Case {
        const char* name;
        std::optional<kolmar::jet::Login> login;
    };
    const std::vector<Case> cases = {
        {"cancelled", std::nullopt},
        {"refused", kolmar::jet::Login{"pilot", "secret"}},
    };
    for (const Case& c : cases) {
        ConversionRun setup({.login = c.login});
        TForm1* form = &setup.startForm();
        const std::string database = readFile(setup.database);
        EXPECT_NE(setup.run(), "") << c.name;
        EXPECT_FALSE(setup.closed);
        EXPECT_TRUE(form->controls.Button2Enabled);
        EXPECT_FALSE(fs::exists(setup.originals() / "earth_nav.ori")) << c.name;
        for (const char* name : {"earth_fix.dat", "earth_awy.dat"})
            EXPECT_FALSE(fs::exists(setup.defaultData / name)) << c.name;
        EXPECT_EQ(readFile(setup.database), database);
        // Start may be pressed again: the login is asked again and can now succeed.
        form->state.db.ND.setLoginPrompt([](const std::string&) { return kolmar::jet::Login{"Admin", ""}; });
        EXPECT_EQ(setup.run(), "") << c.name;
        EXPECT_TRUE(setup.closed);
    }
}

// The changed nd.mdb is in place but its folder could not be put on the disk (it cannot be
// opened: nobody may write in it but not read it): the run is done and says so among its
// warnings.
TEST(RunTest, AFolderOfTheDatabaseNotPutOnTheDiskIsAWarningOfTheRun) {
    ConversionRun setup;
    TForm1* form = &setup.startForm();
    kolmar::test::giveToNobody(setup.ndFolder);
    fs::permissions(setup.ndFolder, fs::perms::owner_write | fs::perms::owner_exec);
    const std::string error = setup.runAsNobody();
    fs::permissions(setup.ndFolder, fs::perms::all);
    EXPECT_EQ(error, "");
    EXPECT_EQ(form->state.warnings, std::vector<std::string>{});
    EXPECT_EQ(form->state.dataWarnings,
              std::vector<std::string>{"Table keys was written into the database '" + setup.database.string() +
                                       "', but its folder could not be put on the disk (Permission denied): a power "
                                       "cut before the system writes it out may bring back the file as it was; run "
                                       "sync to write it out now."});
}

TEST(RunTest, ReadOnlyCopyOfTheNavaidFileEndsTheRun) {
    ConversionRun setup;
    fs::create_directories(setup.originals());
    fs::permissions(setup.originals(), fs::perms::all);
    kolmar::test::writeFile(setup.originals() / "earth_nav.ori", "old copy");
    fs::permissions(setup.originals() / "earth_nav.ori", fs::perms::owner_read | fs::perms::others_read);
    const std::string error = setup.runAsNobody();
    EXPECT_EQ(error, "Cannot create file " + (setup.originals() / "earth_nav.ori").string());
    EXPECT_EQ(readFile(setup.originals() / "earth_nav.ori"), "old copy");
    for (const char* name : {"earth_fix.dat", "earth_awy.dat"}) EXPECT_FALSE(fs::exists(setup.defaultData / name));
}

TEST(RunTest, StepTimesNameTheCompletedStepsInOrder) {
    ConversionRun setup;
    TForm1* form = &setup.startForm();
    form->Button2Click();
    std::vector<std::string> steps;
    for (const auto& step : form->stepTimes()) {
        steps.push_back(step.step);
        EXPECT_GE(step.seconds, 0) << step.step;
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"connect and prepare", "copy of earth_nav.dat", "airways",
                                               "keys handed to the writer", "existing navaid file", "navaids", "ILSes",
                                               "fixes", "navaid file", "keys written into nd.mdb",
                                               "writing of keys beside the passes"}));

    // A run that fails at the copy has completed only its preparation...
    ConversionRun failing;
    fs::create_directories(failing.originals());
    fs::permissions(failing.originals(), fs::perms::all);
    kolmar::test::writeFile(failing.originals() / "earth_nav.ori", "old copy");
    fs::permissions(failing.originals() / "earth_nav.ori", fs::perms::owner_read | fs::perms::others_read);
    TForm1* failed = &failing.startForm();
    EXPECT_NE(failing.runAsNobody(), "");
    // ... and, table keys being created, has written it into nd.mdb.
    ASSERT_EQ(failed->stepTimes().size(), 2u);
    EXPECT_EQ(failed->stepTimes().front().step, "connect and prepare");
    EXPECT_EQ(failed->stepTimes().back().step, "keys written into nd.mdb");
}

TEST(RunTest, MissingColumnEndsTheRunNamingItAndKeepsTheNavaidFile) {
    ConversionRun setup;
    // The fixture's column "Usage" of table Navaids renamed "Usagx" (its only occurrence).
    std::string database = readFile(setup.database);
    const std::string usage("U\0s\0a\0g\0e\0", 10);
    std::size_t at = database.find(usage);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(database.find(usage, at + 1), std::string::npos);
    database[at + 8] = 'x';
    kolmar::test::writeFile(setup.ndFolder / "nd.mdb", database);
    const std::string navaids = readFile(setup.defaultData / "earth_nav.dat");

    std::string error = setup.run();
    EXPECT_NE(error.find("Usage"), std::string::npos) << error;
    // The airway pass before it completed; the navaid file is untouched.
    EXPECT_EQ(kolmar::test::readCrlfLines(setup.defaultData / "earth_awy.dat").back(), "99");
    EXPECT_FALSE(fs::exists(setup.defaultData / "earth_fix.dat"));
    EXPECT_EQ(readFile(setup.defaultData / "earth_nav.dat"), navaids);
}

TEST(RunTest, NewXPlaneNavaidFileIsCopiedAgain) {
    ConversionRun setup;
    setup.runAgain();
    // An update of X-Plane, or a restored file, replaces the program's output.
    const std::string update = readFile(fixture("region/earth_nav.dat")) + "\r\n";
    kolmar::test::writeFile(setup.defaultData / "earth_nav.dat", update);
    setup.runAgain();
    EXPECT_EQ(readFile(setup.originals() / "earth_nav.ori"), update);
}

// A file whose sum cannot be recorded does not take the place of X-Plane's: the next run would
// take it for X-Plane's own. The airway file is the first written.
TEST(RunTest, FileThatCannotBeRecordedDoesNotReplaceXPlanes) {
    ConversionRun setup;
    const std::string original = readFile(setup.defaultData / "earth_nav.dat");
    fs::create_directory(setup.programFolder / "earth_nav.sha256");
    const std::string record = (setup.programFolder / "earth_nav.sha256").string();
    EXPECT_EQ(setup.run(), "Cannot create file " + record);
    EXPECT_EQ(readFile(setup.defaultData / "earth_nav.dat"), original);
    for (const auto& entry : fs::directory_iterator(setup.defaultData))
        EXPECT_EQ(entry.path().filename().string(), "earth_nav.dat") << entry.path();
}

// X-Plane's own fix and airway files are kept beside its navaid file the first time, and a
// later run, which finds its own files in their place, keeps the copies; an update of X-Plane
// is copied again.
TEST(RunTest, XPlanesFixAndAirwayFilesAreKeptAcrossRuns) {
    ConversionRun setup;
    const std::string fixes = "I\r\n600 Version - data cycle 2013.10, metadata FixXP700. X-Plane's.\r\n\r\n99\r\n";
    const std::string airways = "I\r\n640 Version - data cycle 2013.10, metadata AwyXP700. X-Plane's.\r\n\r\n99\r\n";
    kolmar::test::writeFile(setup.defaultData / "earth_fix.dat", fixes);
    kolmar::test::writeFile(setup.defaultData / "earth_awy.dat", airways);
    for (int run = 1; run <= 2; ++run) {
        setup.runAgain();
        EXPECT_EQ(readFile(setup.originals() / "earth_fix.ori"), fixes) << "run " << run;
        EXPECT_EQ(readFile(setup.originals() / "earth_awy.ori"), airways) << "run " << run;
        EXPECT_NE(readFile(setup.defaultData / "earth_fix.dat"), fixes);
    }
    // The folder of the originals names the X-Plane folder it belongs to.
    EXPECT_EQ(readFile(setup.originals() / "folder.txt"), setup.defaultData.string() + "/\n");
    const std::string update = fixes + "\r\n";
    kolmar::test::writeFile(setup.defaultData / "earth_fix.dat", update);
    setup.runAgain();
    EXPECT_EQ(readFile(setup.originals() / "earth_fix.ori"), update);
    EXPECT_EQ(readFile(setup.originals() / "earth_awy.ori"), airways);
}

// Two X-Plane folders converted in turn from one settings folder keep one set of originals
// each; neither overwrites the other's, and each run reads its own X-Plane's navaid file.
TEST(RunTest, TwoXPlaneFoldersKeepTheirOwnOriginals) {
    ConversionRun first;
    ConversionRun second;  // its X-Plane folder, converted with the first's settings folder
    second.programFolder = first.programFolder;
    const std::string secondsNavaids = readFile(second.defaultData / "earth_nav.dat") + "\r\n";
    kolmar::test::writeFile(second.defaultData / "earth_nav.dat", secondsNavaids);
    const std::string firstsNavaids = readFile(first.defaultData / "earth_nav.dat");
    for (int round = 1; round <= 2; ++round) {
        // The settings name the folders of the run made.
        first.writeSettings();
        first.runAgain();
        second.writeSettings();
        second.runAgain();
    }
    EXPECT_NE(first.originals(), second.originals());
    EXPECT_EQ(readFile(first.originals() / "earth_nav.ori"), firstsNavaids);
    EXPECT_EQ(readFile(second.originals() / "earth_nav.ori"), secondsNavaids);
    EXPECT_EQ(readFile(first.originals() / "folder.txt"), first.defaultData.string() + "/\n");
    EXPECT_EQ(readFile(second.originals() / "folder.txt"), second.defaultData.string() + "/\n");
}

// An earlier version kept one set of originals in the data folder itself: the first run on the
// X-Plane folder whose files it wrote moves them into that folder's originals.
TEST(RunTest, OriginalsOfAnEarlierVersionMoveToTheirXPlaneFolder) {
    ConversionRun setup;
    const std::string original = readFile(setup.defaultData / "earth_nav.dat");
    setup.runAgain();
    // As the earlier version left things: the copies beside the record, the fix and airway
    // files written without sums.
    const std::string xplanesFixes = "I\r\n600 Version - data cycle 2013.10, X-Plane's.\r\n\r\n99\r\n";
    fs::rename(setup.originals() / "earth_nav.ori", setup.programFolder / "earth_nav.ori");
    kolmar::test::writeFile(setup.programFolder / "earth_fix.ori", xplanesFixes);
    fs::remove_all(setup.originals());
    const std::vector<std::string> record = kolmar::test::readCrlfLines(setup.programFolder / "earth_nav.sha256");
    kolmar::test::writeFile(setup.programFolder / "earth_nav.sha256", record.front() + "\r\n");
    const std::string written = readFile(setup.defaultData / "earth_nav.dat");

    setup.runAgain();
    EXPECT_EQ(readFile(setup.originals() / "earth_nav.ori"), original);
    EXPECT_EQ(readFile(setup.originals() / "earth_fix.ori"), xplanesFixes);
    EXPECT_FALSE(fs::exists(setup.programFolder / "earth_nav.ori"));
    EXPECT_FALSE(fs::exists(setup.programFolder / "earth_fix.ori"));
    // The markers still come from X-Plane's file.
    EXPECT_EQ(readFile(setup.defaultData / "earth_nav.dat"), written);
}

}  // namespace
