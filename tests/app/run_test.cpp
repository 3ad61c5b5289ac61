// SPDX-License-Identifier: GPL-3.0-or-later
// The run on a copy of the region fixture (tests/fixtures/region: nd.mdb written by an
// independent Jet library, earth_nav.dat a real X-Plane extract).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "app/form.h"
#include "platform/error.h"
#include "support/test_support.h"

namespace {

using kolmar::app::FormHost;
using kolmar::app::TForm1;
using kolmar::test::readFile;
using kolmar::test::fixture;
using kolmar::test::TempDir;
namespace fs = std::filesystem;

// A program folder, a database folder and an X-Plane data folder, all writable by everyone
// so that a run may also be made as an unprivileged user, who owns the files (as a user owns
// the files of an add-on installed for them: a run keeps the owner of nd.mdb).
struct RunSetup {
    TempDir root;
    fs::path exeDir = root / "program";
    fs::path ndFolder = root / "nd";
    fs::path xpFolder = root / "xp";
    std::vector<std::string> captions;
    bool closed = false;

    RunSetup() {
        for (const auto& folder : {exeDir, ndFolder, xpFolder}) {
            fs::create_directories(folder);
            fs::permissions(folder, fs::perms::all);
        }
        fs::copy_file(fixture("region/nd.mdb"), ndFolder / "nd.mdb");
        fs::copy_file(fixture("region/earth_nav.dat"), xpFolder / "earth_nav.dat");
        for (const auto& file : {ndFolder / "nd.mdb", xpFolder / "earth_nav.dat"}) {
            fs::permissions(file, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
            kolmar::test::giveToNobody(file);
        }
    }

    // Where the run keeps X-Plane's files of the X-Plane folder.
    fs::path originals() const { return kolmar::test::originalsFolder(exeDir, xpFolder.string() + "/"); }

    FormHost host(std::optional<kolmar::jet::Login> login = kolmar::jet::Login{}) {
        FormHost host;
        host.close = [this] { closed = true; };
        host.login = [login](const std::string&) { return login; };
        return host;
    }

    // A form in the ready state on these folders.
    std::unique_ptr<TForm1> readyForm(FormHost host) {
        auto form = std::make_unique<TForm1>(std::move(host), exeDir.string());
        form->FormShow();
        form->controls.dirText = xpFolder.string();
        form->dirbClick();
        form->controls.dirText = ndFolder.string();
        form->dirbClick();
        EXPECT_TRUE(form->controls.Button2Enabled);
        return form;
    }

    std::string runError(TForm1& form) {
        try {
            form.Button2Click();
        } catch (const kolmar::Error& error) {
            return error.what();
        }
        return {};
    }
};

TEST(RunTest, PassesRunInOrderAndTheProgramCloses) {
    RunSetup setup;
    FormHost host = setup.host();
    TForm1* formPointer = nullptr;
    host.pumpMessages = [&] {
        const std::string& caption = formPointer->controls.Label3;
        if (setup.captions.empty() || setup.captions.back() != caption) setup.captions.push_back(caption);
    };
    auto form = setup.readyForm(host);
    formPointer = form.get();
    const std::string before = readFile(setup.xpFolder / "earth_nav.dat");
    struct stat original {};
    ASSERT_EQ(::stat((setup.xpFolder / "earth_nav.dat").c_str(), &original), 0);

    form->Button2Click();

    EXPECT_TRUE(setup.closed);
    EXPECT_EQ(setup.captions, (std::vector<std::string>{"P\xF8" "enos Airways", "P\xF8" "enos NDB+VOR",
                                                        "P\xF8" "enos ILS", "P\xF8" "enos FIX"}));
    EXPECT_FALSE(form->controls.Panel3Visible);
    EXPECT_EQ(form->controls.gaugeProgress, form->controls.gaugeMaximum);
    // The copy holds the navaid file as it was, with its time stamp in two-second steps.
    EXPECT_EQ(readFile(setup.originals() / "earth_nav.ori"), before);
    struct stat copy {};
    ASSERT_EQ(::stat((setup.originals() / "earth_nav.ori").c_str(), &copy), 0);
    EXPECT_EQ(copy.st_mtime, original.st_mtime - original.st_mtime % 2);
    for (const char* name : {"earth_fix.dat", "earth_awy.dat", "earth_nav.dat"}) {
        auto lines = kolmar::test::readCrlfLines(setup.xpFolder / name);
        ASSERT_GE(lines.size(), 5u) << name;
        EXPECT_EQ(lines.front(), "I");
        EXPECT_EQ(lines.back(), "99");
    }
    ASSERT_EQ(form->state.written.size(), 3u);
    EXPECT_EQ(form->state.written.back().path, setup.xpFolder.string() + "/earth_nav.dat");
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
        RunSetup setup;
        auto form = setup.readyForm(setup.host(c.login));
        const std::string database = readFile(setup.ndFolder / "nd.mdb");
        EXPECT_NE(setup.runError(*form), "") << c.name;
        EXPECT_FALSE(setup.closed);
        EXPECT_TRUE(form->controls.Button2Enabled);
        EXPECT_FALSE(fs::exists(setup.originals() / "earth_nav.ori")) << c.name;
        for (const char* name : {"earth_fix.dat", "earth_awy.dat"})
            EXPECT_FALSE(fs::exists(setup.xpFolder / name)) << c.name;
        EXPECT_EQ(readFile(setup.ndFolder / "nd.mdb"), database);
        // Start may be pressed again: the login is asked again and can now succeed.
        form->state.db.ND.setLoginPrompt([](const std::string&) { return kolmar::jet::Login{"Admin", ""}; });
        EXPECT_EQ(setup.runError(*form), "") << c.name;
        EXPECT_TRUE(setup.closed);
    }
}

TEST(RunTest, ReadOnlyDatabaseEndsTheRunBeforeAnyCopy) {
    RunSetup setup;
    fs::permissions(setup.ndFolder / "nd.mdb", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(setup.ndFolder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    auto form = setup.readyForm(setup.host());
    std::string error;
    {
        kolmar::test::AsNobody nobody;
        error = setup.runError(*form);
    }
    EXPECT_NE(error.find("nd.mdb"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(setup.originals() / "earth_nav.ori"));
    EXPECT_FALSE(fs::exists(setup.xpFolder / "earth_awy.dat"));
    EXPECT_FALSE(form->state.db.ND.connected());
    EXPECT_TRUE(form->controls.Button2Enabled);
    // A further press fails for the same reason, not for the connection left open...
    {
        kolmar::test::AsNobody nobody;
        EXPECT_EQ(setup.runError(*form), error);
    }
    EXPECT_FALSE(fs::exists(setup.originals() / "earth_nav.ori"));
    // ... and once the database may be changed, Start converts.
    fs::permissions(setup.ndFolder, fs::perms::all);
    fs::permissions(setup.ndFolder / "nd.mdb", fs::perms::all);
    {
        kolmar::test::AsNobody nobody;
        EXPECT_EQ(setup.runError(*form), "");
    }
    EXPECT_TRUE(setup.closed);
    EXPECT_EQ(kolmar::test::readCrlfLines(setup.xpFolder / "earth_fix.dat").back(), "99");
}

// The three files a run wrote, and the sizes of the tables of ILS positions it read.
struct RunResult {
    std::vector<std::string> files;
    std::vector<int> ilsPositions;
};

RunResult resultOf(const RunSetup& setup, const TForm1& form) {
    RunResult result;
    for (const char* name : {"earth_fix.dat", "earth_awy.dat", "earth_nav.dat"})
        result.files.push_back(readFile(setup.xpFolder / name));
    result.ilsPositions = {form.state.iloc.recordCount(), form.state.igs.recordCount(), form.state.idme.recordCount()};
    return result;
}

// A run that fails in one of its steps leaves nothing behind that a second Start in the same
// window trips on: the connection and its row sets are opened anew, the working tables start
// empty, the progress panel is hidden and Start is enabled. Once the fault is gone, the second
// press converts as a first run would, to the byte. "(none)" is a second Start after a run that
// succeeded, in a window that stays open.
TEST(RunTest, StartAfterAFailedRunConvertsAsAFirstRun) {
    RunResult first;
    {
        RunSetup setup;
        auto form = setup.readyForm(setup.host());
        ASSERT_EQ(setup.runError(*form), "");
        first = resultOf(setup, *form);
        ASSERT_GT(first.ilsPositions[0], 0);
    }
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    struct Case {
        const char* name;
        const char* failingPass;  // the caption of the pass whose first row fails, or ""
        const char* readOnlyFile;  // a file of the X-Plane folder (xp/), or the copy of its navaid file, made read-only
        bool cancelLogin = false;
        bool readOnlyXPlaneFolder = false;
    };
    const std::vector<Case> cases = {
        {"(none)", "", ""},
        {"login", "", "", true},
        {"read-only X-Plane folder", "", "", false, true},
        {"copy of earth_nav.dat", "", "earth_nav.ori"},
        {"airways", "P\xF8" "enos Airways", ""},
        {"navaids", "P\xF8" "enos NDB+VOR", ""},
        {"ILSes", "P\xF8" "enos ILS", ""},
        {"fixes", "P\xF8" "enos FIX", ""},
        {"navaid file", "", "xp/earth_nav.dat"},
    };
    for (const Case& c : cases) {
        RunSetup setup;
        bool failing = true;
        bool cancel = c.cancelLogin;
        FormHost host = setup.host();
        TForm1* formPointer = nullptr;
        host.login = [&cancel](const std::string&) -> std::optional<kolmar::jet::Login> {
            if (cancel) return std::nullopt;
            return kolmar::jet::Login{};
        };
        host.pumpMessages = [&] {
            if (failing && formPointer->controls.Label3 == c.failingPass) throw kolmar::Error("stopped");
        };
        auto form = setup.readyForm(host);
        formPointer = form.get();
        const fs::path readOnlyFile = std::string_view(c.readOnlyFile) == "earth_nav.ori"
                                          ? setup.originals() / c.readOnlyFile
                                          : setup.root / c.readOnlyFile;
        if (*c.readOnlyFile) {
            fs::create_directories(readOnlyFile.parent_path());
            fs::permissions(readOnlyFile.parent_path(), fs::perms::all);
            if (!fs::exists(readOnlyFile)) kolmar::test::writeFile(readOnlyFile, "old copy");
            fs::permissions(readOnlyFile, readOnly);
        }
        const fs::perms readOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
        if (c.readOnlyXPlaneFolder) fs::permissions(setup.xpFolder, readOnlyFolder);
        if (*c.failingPass || *c.readOnlyFile || c.cancelLogin || c.readOnlyXPlaneFolder) {
            {
                kolmar::test::AsNobody nobody;
                EXPECT_NE(setup.runError(*form), "") << c.name;
            }
            EXPECT_FALSE(setup.closed) << c.name;
            EXPECT_FALSE(form->state.db.ND.connected()) << c.name;
            EXPECT_FALSE(form->controls.Panel3Visible) << c.name;
            EXPECT_TRUE(form->controls.Button2Enabled) << c.name;
            EXPECT_EQ(form->state.navxp.size() + static_cast<std::size_t>(form->state.iloc.recordCount()), 0u) << c.name;
        } else {
            kolmar::test::AsNobody nobody;
            ASSERT_EQ(setup.runError(*form), "");
        }
        failing = false;
        cancel = false;
        if (*c.readOnlyFile) fs::permissions(readOnlyFile, fs::perms::all);
        if (c.readOnlyXPlaneFolder) fs::permissions(setup.xpFolder, fs::perms::all);
        setup.closed = false;
        {
            kolmar::test::AsNobody nobody;
            EXPECT_EQ(setup.runError(*form), "") << c.name;
        }
        EXPECT_TRUE(setup.closed) << c.name;
        const RunResult second = resultOf(setup, *form);
        EXPECT_EQ(second.ilsPositions, first.ilsPositions) << c.name;
        for (std::size_t i = 0; i < first.files.size(); ++i)
            EXPECT_TRUE(second.files[i] == first.files[i]) << c.name << ": file " << i << " differs";
    }
}

// The changed nd.mdb is in place but its folder could not be put on the disk (it cannot be
// opened: nobody may write in it but not read it): the run is done and says so among its
// warnings.
TEST(RunTest, AFolderOfTheDatabaseNotPutOnTheDiskIsAWarningOfTheRun) {
    RunSetup setup;
    auto form = setup.readyForm(setup.host());
    kolmar::test::giveToNobody(setup.ndFolder);
    fs::permissions(setup.ndFolder, fs::perms::owner_write | fs::perms::owner_exec);
    std::string error;
    {
        kolmar::test::AsNobody nobody;
        error = setup.runError(*form);
    }
    fs::permissions(setup.ndFolder, fs::perms::all);
    EXPECT_EQ(error, "");
    EXPECT_EQ(form->state.warnings, std::vector<std::string>{});
    EXPECT_EQ(form->state.dataWarnings,
              std::vector<std::string>{"Table keys was written into the database '" + (setup.ndFolder / "nd.mdb").string() +
                                       "', but its folder could not be put on the disk (Permission denied): a power "
                                       "cut before the system writes it out may bring back the file as it was; run "
                                       "sync to write it out now."});
}

TEST(RunTest, ReadOnlyCopyOfTheNavaidFileEndsTheRun) {
    RunSetup setup;
    fs::create_directories(setup.originals());
    fs::permissions(setup.originals(), fs::perms::all);
    kolmar::test::writeFile(setup.originals() / "earth_nav.ori", "old copy");
    fs::permissions(setup.originals() / "earth_nav.ori", fs::perms::owner_read | fs::perms::others_read);
    auto form = setup.readyForm(setup.host());
    std::string error;
    {
        kolmar::test::AsNobody nobody;
        error = setup.runError(*form);
    }
    EXPECT_EQ(error, "Cannot create file " + (setup.originals() / "earth_nav.ori").string());
    EXPECT_EQ(readFile(setup.originals() / "earth_nav.ori"), "old copy");
    for (const char* name : {"earth_fix.dat", "earth_awy.dat"}) EXPECT_FALSE(fs::exists(setup.xpFolder / name));
}

TEST(RunTest, StepTimesNameTheCompletedStepsInOrder) {
    RunSetup setup;
    auto form = setup.readyForm(setup.host());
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
    RunSetup failing;
    fs::create_directories(failing.originals());
    fs::permissions(failing.originals(), fs::perms::all);
    kolmar::test::writeFile(failing.originals() / "earth_nav.ori", "old copy");
    fs::permissions(failing.originals() / "earth_nav.ori", fs::perms::owner_read | fs::perms::others_read);
    auto failed = failing.readyForm(failing.host());
    {
        kolmar::test::AsNobody nobody;
        EXPECT_NE(failing.runError(*failed), "");
    }
    // ... and, table keys being created, has written it into nd.mdb.
    ASSERT_EQ(failed->stepTimes().size(), 2u);
    EXPECT_EQ(failed->stepTimes().front().step, "connect and prepare");
    EXPECT_EQ(failed->stepTimes().back().step, "keys written into nd.mdb");
}

TEST(RunTest, ErrorInTheFixPassKeepsTheAirwaysAndTheOldNavaidFile) {
    RunSetup setup;
    kolmar::test::writeFile(setup.xpFolder / "earth_fix.dat", "previous fixes");
    fs::permissions(setup.xpFolder / "earth_fix.dat", fs::perms::owner_read | fs::perms::others_read);
    const std::string navaids = readFile(setup.xpFolder / "earth_nav.dat");
    auto form = setup.readyForm(setup.host());
    std::string error;
    {
        kolmar::test::AsNobody nobody;
        error = setup.runError(*form);
    }
    EXPECT_EQ(error, "File access denied");
    EXPECT_FALSE(setup.closed);
    auto airways = kolmar::test::readCrlfLines(setup.xpFolder / "earth_awy.dat");
    ASSERT_FALSE(airways.empty());
    EXPECT_EQ(airways.back(), "99");
    // The fix file failed as a whole: the previous file stays, no half-written file is left.
    EXPECT_EQ(readFile(setup.xpFolder / "earth_fix.dat"), "previous fixes");
    EXPECT_EQ(readFile(setup.xpFolder / "earth_nav.dat"), navaids);
    for (const auto& entry : fs::directory_iterator(setup.xpFolder)) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "earth_fix.dat" || name == "earth_awy.dat" || name == "earth_nav.dat") << name;
    }
}

TEST(RunTest, MissingColumnEndsTheRunNamingItAndKeepsTheNavaidFile) {
    RunSetup setup;
    // The fixture's column "Usage" of table Navaids renamed "Usagx" (its only occurrence).
    std::string database = readFile(setup.ndFolder / "nd.mdb");
    const std::string usage("U\0s\0a\0g\0e\0", 10);
    std::size_t at = database.find(usage);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(database.find(usage, at + 1), std::string::npos);
    database[at + 8] = 'x';
    kolmar::test::writeFile(setup.ndFolder / "nd.mdb", database);
    const std::string navaids = readFile(setup.xpFolder / "earth_nav.dat");

    auto form = setup.readyForm(setup.host());
    std::string error = setup.runError(*form);
    EXPECT_NE(error.find("Usage"), std::string::npos) << error;
    // The airway pass before it completed; the navaid file is untouched.
    EXPECT_EQ(kolmar::test::readCrlfLines(setup.xpFolder / "earth_awy.dat").back(), "99");
    EXPECT_FALSE(fs::exists(setup.xpFolder / "earth_fix.dat"));
    EXPECT_EQ(readFile(setup.xpFolder / "earth_nav.dat"), navaids);
}

// Each run is a new start of the program, as after a successful run it closes.
void runAgain(RunSetup& setup) {
    auto form = setup.readyForm(setup.host());
    ASSERT_EQ(setup.runError(*form), "");
}

TEST(RunTest, ThreeRunsInARowKeepXPlanesOriginalNavaidFile) {
    RunSetup setup;
    const std::string original = readFile(setup.xpFolder / "earth_nav.dat");
    runAgain(setup);
    const std::string firstOutput = readFile(setup.xpFolder / "earth_nav.dat");
    ASSERT_NE(firstOutput, original);
    EXPECT_EQ(readFile(setup.originals() / "earth_nav.ori"), original);
    for (int run = 2; run <= 3; ++run) {
        runAgain(setup);
        EXPECT_EQ(readFile(setup.originals() / "earth_nav.ori"), original) << "run " << run;
        // The markers and ILS positions still come from X-Plane's file.
        EXPECT_EQ(readFile(setup.xpFolder / "earth_nav.dat"), firstOutput) << "run " << run;
    }
    // The record holds one sum of each file written, the latest first.
    const std::vector<std::string> record = kolmar::test::readCrlfLines(setup.exeDir / "earth_nav.sha256");
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[0].substr(64), "  earth_nav.dat");
    EXPECT_EQ(record[1].substr(64), "  earth_fix.dat");
    EXPECT_EQ(record[2].substr(64), "  earth_awy.dat");
}

TEST(RunTest, NewXPlaneNavaidFileIsCopiedAgain) {
    RunSetup setup;
    runAgain(setup);
    // An update of X-Plane, or a restored file, replaces the program's output.
    const std::string update = readFile(fixture("region/earth_nav.dat")) + "\r\n";
    kolmar::test::writeFile(setup.xpFolder / "earth_nav.dat", update);
    runAgain(setup);
    EXPECT_EQ(readFile(setup.originals() / "earth_nav.ori"), update);
}

// A file whose sum cannot be recorded does not take the place of X-Plane's: the next run would
// take it for X-Plane's own. The airway file is the first written.
TEST(RunTest, FileThatCannotBeRecordedDoesNotReplaceXPlanes) {
    RunSetup setup;
    const std::string original = readFile(setup.xpFolder / "earth_nav.dat");
    fs::create_directory(setup.exeDir / "earth_nav.sha256");
    auto form = setup.readyForm(setup.host());
    const std::string record = (setup.exeDir / "earth_nav.sha256").string();
    EXPECT_EQ(setup.runError(*form), "Cannot create file " + record);
    EXPECT_EQ(readFile(setup.xpFolder / "earth_nav.dat"), original);
    for (const auto& entry : fs::directory_iterator(setup.xpFolder))
        EXPECT_EQ(entry.path().filename().string(), "earth_nav.dat") << entry.path();
}

// X-Plane's own fix and airway files are kept beside its navaid file the first time, and a
// later run, which finds its own files in their place, keeps the copies; an update of X-Plane
// is copied again.
TEST(RunTest, XPlanesFixAndAirwayFilesAreKeptAcrossRuns) {
    RunSetup setup;
    const std::string fixes = "I\r\n600 Version - data cycle 2013.10, metadata FixXP700. X-Plane's.\r\n\r\n99\r\n";
    const std::string airways = "I\r\n640 Version - data cycle 2013.10, metadata AwyXP700. X-Plane's.\r\n\r\n99\r\n";
    kolmar::test::writeFile(setup.xpFolder / "earth_fix.dat", fixes);
    kolmar::test::writeFile(setup.xpFolder / "earth_awy.dat", airways);
    for (int run = 1; run <= 2; ++run) {
        runAgain(setup);
        EXPECT_EQ(readFile(setup.originals() / "earth_fix.ori"), fixes) << "run " << run;
        EXPECT_EQ(readFile(setup.originals() / "earth_awy.ori"), airways) << "run " << run;
        EXPECT_NE(readFile(setup.xpFolder / "earth_fix.dat"), fixes);
    }
    // The folder of the originals names the X-Plane folder it belongs to.
    EXPECT_EQ(readFile(setup.originals() / "folder.txt"), setup.xpFolder.string() + "/\n");
    const std::string update = fixes + "\r\n";
    kolmar::test::writeFile(setup.xpFolder / "earth_fix.dat", update);
    runAgain(setup);
    EXPECT_EQ(readFile(setup.originals() / "earth_fix.ori"), update);
    EXPECT_EQ(readFile(setup.originals() / "earth_awy.ori"), airways);
}

// Two X-Plane folders converted in turn from one settings folder keep one set of originals
// each; neither overwrites the other's, and each run reads its own X-Plane's navaid file.
TEST(RunTest, TwoXPlaneFoldersKeepTheirOwnOriginals) {
    RunSetup first;
    RunSetup second;  // its X-Plane folder, converted with the first's settings folder
    second.exeDir = first.exeDir;
    const std::string secondsNavaids = readFile(second.xpFolder / "earth_nav.dat") + "\r\n";
    kolmar::test::writeFile(second.xpFolder / "earth_nav.dat", secondsNavaids);
    const std::string firstsNavaids = readFile(first.xpFolder / "earth_nav.dat");
    for (int round = 1; round <= 2; ++round) {
        runAgain(first);
        runAgain(second);
    }
    EXPECT_NE(first.originals(), second.originals());
    EXPECT_EQ(readFile(first.originals() / "earth_nav.ori"), firstsNavaids);
    EXPECT_EQ(readFile(second.originals() / "earth_nav.ori"), secondsNavaids);
    EXPECT_EQ(readFile(first.originals() / "folder.txt"), first.xpFolder.string() + "/\n");
    EXPECT_EQ(readFile(second.originals() / "folder.txt"), second.xpFolder.string() + "/\n");
}

// An earlier version kept one set of originals in the data folder itself: the first run on the
// X-Plane folder whose files it wrote moves them into that folder's originals.
TEST(RunTest, OriginalsOfAnEarlierVersionMoveToTheirXPlaneFolder) {
    RunSetup setup;
    const std::string original = readFile(setup.xpFolder / "earth_nav.dat");
    runAgain(setup);
    // As the earlier version left things: the copies beside the record, the fix and airway
    // files written without sums.
    const std::string xplanesFixes = "I\r\n600 Version - data cycle 2013.10, X-Plane's.\r\n\r\n99\r\n";
    fs::rename(setup.originals() / "earth_nav.ori", setup.exeDir / "earth_nav.ori");
    kolmar::test::writeFile(setup.exeDir / "earth_fix.ori", xplanesFixes);
    fs::remove_all(setup.originals());
    const std::vector<std::string> record = kolmar::test::readCrlfLines(setup.exeDir / "earth_nav.sha256");
    kolmar::test::writeFile(setup.exeDir / "earth_nav.sha256", record.front() + "\r\n");
    const std::string written = readFile(setup.xpFolder / "earth_nav.dat");

    runAgain(setup);
    EXPECT_EQ(readFile(setup.originals() / "earth_nav.ori"), original);
    EXPECT_EQ(readFile(setup.originals() / "earth_fix.ori"), xplanesFixes);
    EXPECT_FALSE(fs::exists(setup.exeDir / "earth_nav.ori"));
    EXPECT_FALSE(fs::exists(setup.exeDir / "earth_fix.ori"));
    // The markers still come from X-Plane's file.
    EXPECT_EQ(readFile(setup.xpFolder / "earth_nav.dat"), written);
}

}  // namespace
