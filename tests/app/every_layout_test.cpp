// SPDX-License-Identifier: GPL-3.0-or-later
// What a run does alike whichever layouts it writes and whichever Jet version its database is:
// each suite runs over the classic layouts (navaids 810), the X-Plane 11/12 layouts of X-Plane
// 11.00 to 11.49 (navaids 1100) and of X-Plane 11.50 and 12 (navaids 1150), and a Jet 3
// (Access 97) nd.mdb of the region's tables in the classic layouts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "app/form.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/conversion_run.h"
#include "support/held_lock.h"

namespace {

using kolmar::app::FormHost;
using kolmar::app::TForm1;
using kolmar::test::ConversionRun;
using kolmar::test::RunOptions;
using kolmar::test::Runner;
using kolmar::test::XPlaneData;
namespace fs = std::filesystem;

struct Layout {
    const char* name;
    XPlaneData xplane;
    int jetVersion;
    int navaidVersion;  // of the navaid file written

    RunOptions options() const {
        RunOptions options;
        options.xplane = xplane;
        options.jetVersion = jetVersion;
        return options;
    }
    bool classic() const { return xplane == XPlaneData::Classic; }
};

void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

const Layout kLayouts[] = {
    {"Layout810", XPlaneData::Classic, 4, 810},  // the first
    {"Layout1100", XPlaneData::Navaids1100, 4, 1100},
    {"Layout1150", XPlaneData::Navaids1150, 4, 1150},
    {"Jet3", XPlaneData::Classic, 3, 810},  // the last
};

// The files a run wrote, and the sizes of the tables of ILS positions it read.
struct RunResult {
    std::vector<std::string> files;
    std::vector<int> ilsPositions;
};

RunResult resultOf(const ConversionRun& run, const TForm1& form) {
    return {run.writtenFiles(), {form.state.iloc.recordCount(), form.state.igs.recordCount(), form.state.idme.recordCount()}};
}

// A fault in one step of a run: the caption of the pass whose first row fails, a file made
// read-only, a cancelled login or a read-only folder of X-Plane.
struct Fault {
    const char* name;
    const char* failingPass = "";
    // A file of the output folder, or the copy of its navaid file ("earth_nav.ori"), made read-only.
    const char* readOnlyFile = "";
    bool cancelLogin = false;
    bool readOnlyXPlaneFolder = false;
    // Only the classic layouts: the X-Plane 11/12 layouts copy no navaid file when Custom Data
    // holds none, and read a navaid file found there as a provider's.
    bool classicOnly = false;
};

const Fault kFaults[] = {
    {"none"},
    {"login", "", "", true},
    {"read-only X-Plane folder", "", "", false, true},
    {"copy of earth_nav.dat", "", "earth_nav.ori", false, false, true},
    {"airways", "P\xF8" "enos Airways"},
    {"navaids", "P\xF8" "enos NDB+VOR"},
    {"ILSes", "P\xF8" "enos ILS"},
    {"fixes", "P\xF8" "enos FIX"},
    {"navaid file", "", "earth_nav.dat", false, false, true},
};

class EveryLayout : public testing::TestWithParam<Layout> {};
class ComparedWithTheClassicRun : public testing::TestWithParam<Layout> {};

// A run that fails in one of its steps leaves nothing behind that a second Start in the same
// window trips on: the connection and its row sets are opened anew, the working tables start
// empty, the progress panel is hidden and Start is enabled. Once the fault is gone, the second
// press converts as a first run would, to the byte. "none" is a second Start after a run that
// succeeded, in a window that stays open.
TEST_P(EveryLayout, StartAfterAFailedRunConvertsAsAFirstRun) {
    const Layout& layout = GetParam();
    RunResult first;
    {
        ConversionRun run(layout.options());
        ASSERT_EQ(run.run(), "");
        first = resultOf(run, run.form());
        ASSERT_GT(first.ilsPositions[0], 0);
    }
    for (const Fault& fault : kFaults) {
        if (fault.classicOnly && !layout.classic()) continue;
        SCOPED_TRACE(fault.name);
        ConversionRun run(layout.options());
        bool failing = true;
        bool cancel = fault.cancelLogin;
        FormHost host = run.host();
        TForm1* form = nullptr;
        host.login = [&cancel](const std::string&) -> std::optional<kolmar::jet::Login> {
            if (cancel) return std::nullopt;
            return kolmar::jet::Login{};
        };
        host.pumpMessages = [&] {
            if (failing && form->controls.Label3 == fault.failingPass) throw kolmar::Error("stopped");
        };
        form = &run.startForm(host);
        const fs::path readOnlyFile = std::string_view(fault.readOnlyFile) == "earth_nav.ori"
                                          ? run.originals() / fault.readOnlyFile
                                          : run.outputFolder() / fault.readOnlyFile;
        const fs::path xplaneFolder = layout.classic() ? run.defaultData : run.xplane;
        if (*fault.readOnlyFile) {
            fs::create_directories(readOnlyFile.parent_path());
            fs::permissions(readOnlyFile.parent_path(), fs::perms::all);
            if (!fs::exists(readOnlyFile)) kolmar::test::writeFile(readOnlyFile, "old copy");
            fs::permissions(readOnlyFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        const fs::perms readOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
        if (fault.readOnlyXPlaneFolder) fs::permissions(xplaneFolder, readOnlyFolder);
        if (*fault.failingPass || *fault.readOnlyFile || fault.cancelLogin || fault.readOnlyXPlaneFolder) {
            EXPECT_NE(run.runAsNobody(), "");
            EXPECT_FALSE(run.closed);
            EXPECT_FALSE(form->state.db.ND.connected());
            EXPECT_FALSE(form->controls.Panel3Visible);
            EXPECT_TRUE(form->controls.Button2Enabled);
            EXPECT_EQ(form->state.navxp.size() + static_cast<std::size_t>(form->state.iloc.recordCount()), 0u);
        } else {
            ASSERT_EQ(run.runAsNobody(), "");
        }
        failing = false;
        cancel = false;
        if (*fault.readOnlyFile) fs::permissions(readOnlyFile, fs::perms::all);
        if (fault.readOnlyXPlaneFolder) fs::permissions(xplaneFolder, fs::perms::all);
        run.closed = false;
        EXPECT_EQ(run.runAsNobody(), "");
        EXPECT_TRUE(run.closed);
        const RunResult second = resultOf(run, *form);
        EXPECT_EQ(second.ilsPositions, first.ilsPositions);
        for (std::size_t i = 0; i < first.files.size(); ++i)
            EXPECT_TRUE(second.files[i] == first.files[i]) << "file " << i << " differs";
    }
}

// Table keys holds the segment key of every group of legs whichever layout is written and
// whichever Jet version nd.mdb is: those of a run in the classic layouts.
TEST_P(ComparedWithTheClassicRun, KeysHoldTheSameSegmentKeys) {
    ConversionRun classic;
    ASSERT_EQ(classic.run(), "");
    ASSERT_EQ(classic.form().layoutRun(), nullptr);
    const std::vector<std::string> keys = classic.keys();
    EXPECT_GT(keys.size(), 100u);

    ConversionRun run(GetParam().options());
    ASSERT_EQ(run.run(), "");
    EXPECT_EQ(run.form().layoutRun() == nullptr, GetParam().classic());
    EXPECT_EQ(run.keys(), keys);
}

// The layouts but the classic layouts of a Jet 4 database (the first of kLayouts).
INSTANTIATE_TEST_SUITE_P(Layouts, ComparedWithTheClassicRun, testing::ValuesIn(std::begin(kLayouts) + 1, std::end(kLayouts)),
                         kolmar::test::ByCaseName());

// Runs after the first, each a new start of the program, write what the first wrote and keep
// the copies it made of the files it found: in the classic layouts X-Plane's navaid file, from
// which the markers and ILS positions still come.
TEST_P(EveryLayout, RunsAfterTheFirstWriteWhatItWroteAndKeepItsCopies) {
    ConversionRun run(GetParam().options());
    const auto copies = [&run] {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : fs::directory_iterator(run.originals()))
            files.emplace_back(entry.path().filename().string(), kolmar::test::readFile(entry.path()));
        std::sort(files.begin(), files.end());
        return files;
    };
    const auto defaultData = run.defaultDataFiles();
    run.runAgain();
    const auto written = run.writtenFiles();
    ASSERT_TRUE(run.form().controls.layout);
    EXPECT_EQ(run.form().controls.layout->navVersion, GetParam().navaidVersion);
    EXPECT_EQ(run.lines("earth_nav.dat").at(1).rfind(std::to_string(GetParam().navaidVersion) + " Version", 0), 0u);
    const auto kept = copies();
    ASSERT_FALSE(kept.empty());
    if (GetParam().classic()) {
        ASSERT_NE(written[0], defaultData[0]);
        EXPECT_EQ(kolmar::test::readFile(run.originals() / "earth_nav.ori"), defaultData[0]);
    }
    for (int again = 2; again <= 3; ++again) {
        run.runAgain();
        EXPECT_EQ(run.writtenFiles(), written) << "run " << again;
        EXPECT_EQ(copies(), kept) << "run " << again;
    }
    if (GetParam().classic()) {
        // The record holds one sum of each file written, the latest first.
        const std::vector<std::string> record = kolmar::test::readCrlfLines(run.programFolder / "earth_nav.sha256");
        ASSERT_EQ(record.size(), 3u);
        EXPECT_EQ(record[0].substr(64), "  earth_nav.dat");
        EXPECT_EQ(record[1].substr(64), "  earth_fix.dat");
        EXPECT_EQ(record[2].substr(64), "  earth_awy.dat");
    } else {
        // The X-Plane 11/12 layouts never write the default data.
        EXPECT_EQ(run.defaultDataFiles(), defaultData);
    }
}

// A file the run may not replace (the fix file found in the output folder, read-only) ends the
// run: the file stays as it was and no half-written file is left beside it. In the classic
// layouts the airway file, written before, is complete and X-Plane's navaid file untouched.
TEST_P(EveryLayout, AFileThatCannotBeReplacedEndsTheRunLeavingNoHalfWrittenFile) {
    ConversionRun run(GetParam().options());
    fs::create_directories(run.outputFolder());
    fs::permissions(run.outputFolder(), fs::perms::all);
    const std::string previous = GetParam().classic() ? "I\r\n600 Version - previous fixes\r\n99\r\n"
                                                      : "I\r\n1101 Version - previous fixes\r\n99\r\n";
    kolmar::test::writeFile(run.outputFolder() / "earth_fix.dat", previous);
    fs::permissions(run.outputFolder() / "earth_fix.dat", fs::perms::owner_read | fs::perms::others_read);
    const auto defaultData = run.defaultDataFiles();
    EXPECT_EQ(run.runAsNobody(), "File access denied");
    EXPECT_FALSE(run.closed);
    EXPECT_EQ(run.file("earth_fix.dat"), previous);
    for (const auto& entry : fs::directory_iterator(run.outputFolder())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "earth_fix.dat" || name == "earth_awy.dat" || name == "earth_nav.dat") << name;
    }
    if (GetParam().classic()) {
        const auto airways = run.lines("earth_awy.dat");
        ASSERT_FALSE(airways.empty());
        EXPECT_EQ(airways.back(), "99");
        EXPECT_EQ(run.file("earth_nav.dat"), defaultData[0]);
    } else {
        EXPECT_TRUE(run.defaultDataFiles() == defaultData);
    }
}

// nd.mdb of the region's tables whose table Navaids lacks its column Usage (named Usagx): the run
// ends naming the column, X-Plane's navaid file and the default data stay as they were, and a
// second press of Start fails for the same reason. A Jet 3 database stays as it was, and each
// run notes once that table keys was not written into it.
TEST_P(EveryLayout, AMissingColumnEndsTheRunNamingItAndASecondStartAlike) {
    RunOptions options = GetParam().options();
    options.database = false;
    ConversionRun run(options);
    std::vector<kolmar::jet::create::TableContents> tables = ConversionRun::regionTables();
    for (auto& table : tables)
        if (table.name == "Navaids")
            for (kolmar::jet::Column& column : table.columns)
                if (column.name == "Usage") column.name = "Usagx";
    run.writeDatabase(tables);
    const std::string database = kolmar::test::readFile(run.database);
    const auto defaultData = run.defaultDataFiles();
    const std::string jet3Note = "Table keys was not written into " + run.ndFolder.string() +
                                 "/nd.mdb: only Jet 4 files are changed, and this one is Jet 3.";

    const std::string error = run.run();
    EXPECT_NE(error.find("Usage"), std::string::npos) << error;
    if (GetParam().classic()) {
        // The airway pass before it completed; the navaid file is untouched.
        EXPECT_EQ(run.lines("earth_awy.dat").back(), "99");
        EXPECT_FALSE(fs::exists(run.outputFolder() / "earth_fix.dat"));
        EXPECT_TRUE(run.file("earth_nav.dat") == defaultData[0]);
    } else {
        EXPECT_TRUE(run.defaultDataFiles() == defaultData);
        EXPECT_FALSE(fs::exists(run.outputFolder() / "earth_nav.dat"));
    }
    if (GetParam().jetVersion == 3) {
        EXPECT_EQ(kolmar::test::readFile(run.database), database);
        EXPECT_EQ(run.form().state.warnings, std::vector<std::string>{jet3Note});
    }
    EXPECT_EQ(run.run(), error);
    if (GetParam().jetVersion == 3) {
        EXPECT_EQ(run.form().state.warnings, std::vector<std::string>{jet3Note});
        EXPECT_EQ(kolmar::test::readFile(run.database), database);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryLayout, testing::ValuesIn(kLayouts), kolmar::test::ByCaseName());

class EveryJet4Layout : public testing::TestWithParam<Layout> {};

// nd.mdb that the user may not change (read-only, in a read-only folder) ends the run before it
// copies or writes anything, naming the database; once it may be changed, Start converts.
TEST_P(EveryJet4Layout, ReadOnlyDatabaseEndsTheRunBeforeAnyCopy) {
    ConversionRun run(GetParam().options());
    fs::permissions(run.database, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(run.ndFolder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    const auto defaultData = run.defaultDataFiles();
    const std::string error = run.runAsNobody();
    EXPECT_NE(error.find("nd.mdb"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(run.originals() / "earth_nav.ori"));
    EXPECT_FALSE(fs::exists(run.originals() / "left_out.txt"));
    EXPECT_FALSE(fs::exists(run.outputFolder() / "earth_awy.dat"));
    EXPECT_EQ(run.defaultDataFiles(), defaultData);
    EXPECT_FALSE(run.form().state.db.ND.connected());
    EXPECT_TRUE(run.form().controls.Button2Enabled);
    // A further press fails for the same reason, not for the connection left open...
    EXPECT_EQ(run.runAsNobody(), error);
    EXPECT_FALSE(fs::exists(run.originals() / "earth_nav.ori"));
    // ... and once the database may be changed, Start converts.
    fs::permissions(run.ndFolder, fs::perms::all);
    fs::permissions(run.database, fs::perms::all);
    EXPECT_EQ(run.runAsNobody(), "");
    EXPECT_TRUE(run.closed);
    EXPECT_EQ(run.lines("earth_fix.dat").back(), "99");
}

// The layouts of a Jet 4 database (those of kLayouts before the last, Jet 3).
INSTANTIATE_TEST_SUITE_P(Layouts, EveryJet4Layout, testing::ValuesIn(std::begin(kLayouts), std::end(kLayouts) - 1),
                         kolmar::test::ByCaseName());

class HeldDatabase : public testing::TestWithParam<std::tuple<Layout, Runner>> {};

// nd.mdb that another program has open (Jet's lock file nd.ldb beside it held) ends the run,
// through the form as through kolmar-cli, before it copies or writes anything, naming the reason;
// once that program has ended, a run converts. (A Jet 3 database is only read, and converts.)
TEST_P(HeldDatabase, EndsTheRunBeforeAnyCopy) {
    const auto& [layout, runner] = GetParam();
    RunOptions options = layout.options();
    options.runner = runner;
    ConversionRun run(options);
    const auto defaultData = run.defaultDataFiles();
    const std::string database = kolmar::test::readFile(run.database);
    const std::string refusal = "Cannot change the database '" + run.database.string() +
                                "': it is open in another program (its lock file nd.ldb is held).";
    {
        kolmar::test::HeldLock jet(run.ndFolder / "nd.ldb");
        EXPECT_EQ(run.run(), runner == Runner::Form ? refusal : "kolmar-cli: " + refusal + "\n");
        EXPECT_FALSE(fs::exists(run.originals() / "earth_nav.ori"));
        EXPECT_FALSE(fs::exists(run.outputFolder() / "earth_awy.dat"));
        EXPECT_TRUE(run.defaultDataFiles() == defaultData);
        EXPECT_TRUE(kolmar::test::readFile(run.database) == database);
    }
    if (runner == Runner::Form) {
        EXPECT_TRUE(run.form().controls.Button2Enabled);
    }
    EXPECT_EQ(run.run(), "");
    EXPECT_EQ(run.lines("earth_fix.dat").back(), "99");
}

std::string layoutAndRunnerName(const testing::TestParamInfo<std::tuple<Layout, Runner>>& info) {
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == Runner::Form ? "_Form" : "_Cli");
}

// The layouts of a Jet 4 database (those of kLayouts before the last, Jet 3), through the form
// and through kolmar-cli.
INSTANTIATE_TEST_SUITE_P(Layouts, HeldDatabase,
                         testing::Combine(testing::ValuesIn(std::begin(kLayouts), std::end(kLayouts) - 1),
                                          testing::Values(Runner::Form, Runner::Cli)),
                         layoutAndRunnerName);

}  // namespace
