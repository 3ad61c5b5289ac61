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
    EXPECT_EQ(readFile(setup.exeDir / "earth_nav.ori"), before);
    struct stat copy {};
    ASSERT_EQ(::stat((setup.exeDir / "earth_nav.ori").c_str(), &copy), 0);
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
        EXPECT_FALSE(fs::exists(setup.exeDir / "earth_nav.ori")) << c.name;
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
    EXPECT_FALSE(fs::exists(setup.exeDir / "earth_nav.ori"));
    EXPECT_FALSE(fs::exists(setup.xpFolder / "earth_awy.dat"));
    // A further press fails before it changes anything: the connection is still open.
    EXPECT_NE(setup.runError(*form), "");
    EXPECT_FALSE(fs::exists(setup.exeDir / "earth_nav.ori"));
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
    kolmar::test::writeFile(setup.exeDir / "earth_nav.ori", "old copy");
    fs::permissions(setup.exeDir / "earth_nav.ori", fs::perms::owner_read | fs::perms::others_read);
    auto form = setup.readyForm(setup.host());
    std::string error;
    {
        kolmar::test::AsNobody nobody;
        error = setup.runError(*form);
    }
    EXPECT_EQ(error, "Cannot create file " + setup.exeDir.string() + "/earth_nav.ori");
    EXPECT_EQ(readFile(setup.exeDir / "earth_nav.ori"), "old copy");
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
    kolmar::test::writeFile(failing.exeDir / "earth_nav.ori", "old copy");
    fs::permissions(failing.exeDir / "earth_nav.ori", fs::perms::owner_read | fs::perms::others_read);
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
    EXPECT_EQ(readFile(setup.exeDir / "earth_nav.ori"), original);
    for (int run = 2; run <= 3; ++run) {
        runAgain(setup);
        EXPECT_EQ(readFile(setup.exeDir / "earth_nav.ori"), original) << "run " << run;
        // The markers and ILS positions still come from X-Plane's file.
        EXPECT_EQ(readFile(setup.xpFolder / "earth_nav.dat"), firstOutput) << "run " << run;
    }
    const std::string record = readFile(setup.exeDir / "earth_nav.sha256");
    EXPECT_EQ(record.size(), 64u + std::string("  earth_nav.dat\r\n").size()) << record;
}

TEST(RunTest, NewXPlaneNavaidFileIsCopiedAgain) {
    RunSetup setup;
    runAgain(setup);
    // An update of X-Plane, or a restored file, replaces the program's output.
    const std::string update = readFile(fixture("region/earth_nav.dat")) + "\r\n";
    kolmar::test::writeFile(setup.xpFolder / "earth_nav.dat", update);
    runAgain(setup);
    EXPECT_EQ(readFile(setup.exeDir / "earth_nav.ori"), update);
}

TEST(RunTest, NavaidFileThatCannotBeRecordedDoesNotReplaceXPlanes) {
    RunSetup setup;
    const std::string original = readFile(setup.xpFolder / "earth_nav.dat");
    fs::create_directory(setup.exeDir / "earth_nav.sha256");
    auto form = setup.readyForm(setup.host());
    const std::string record = (setup.exeDir / "earth_nav.sha256").string();
    EXPECT_EQ(setup.runError(*form), "Cannot create file " + record);
    EXPECT_EQ(readFile(setup.xpFolder / "earth_nav.dat"), original);
    EXPECT_TRUE(fs::exists(setup.xpFolder / "earth_fix.dat"));
    for (const auto& entry : fs::directory_iterator(setup.xpFolder))
        EXPECT_EQ(entry.path().filename().string().rfind(".earth_nav", 0), std::string::npos) << entry.path();
}

}  // namespace

