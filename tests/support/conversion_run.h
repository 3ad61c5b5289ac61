// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run fixture of the suites that run a whole conversion: the folders of a run, made afresh
// for each test below one temporary folder (in memory where the system allows); a run through the form as the window drives it, or
// through kolmar-cli as a process; and readers of what the run wrote.
//
//   program/kolmar.ini                        the settings, naming the two roots below
//   FS9/feelthere/nd/nd.mdb                   the add-on's database
//   X-Plane/Resources/default data/           X-Plane's data (X-Plane 8 to 10), or
//   X-Plane 11/Resources/default data/        X-Plane 11/12's, with Custom Data/ beside Resources
//
// Every folder and file is writable by everyone, and nd.mdb and X-Plane's files belong to
// "nobody" when the tests run as root, so that a run may be made as an unprivileged user, who
// owns them (as a user owns the files of an add-on installed for them).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/form.h"
#include "jet/create/jet_writer.h"
#include "jet/store/database.h"
#include "support/test_support.h"
#include "xplane/xp11/output_layout.h"

namespace kolmar::test {

// The X-Plane data a run finds in the default data, which chooses the layouts written when the
// run leaves them to the data.
enum class XPlaneData {
    Classic,      // X-Plane 8 to 10: the region's earth_nav.dat (810)
    Navaids1100,  // X-Plane 11.00 to 11.49: the region's default data with navaids 1100
    Navaids1150,  // X-Plane 11.50 and 12: the region's default data (navaids 1150, fixes 1101, airways 1100)
    None,         // an empty default data folder
};

// How the run is made.
enum class Runner {
    Form,  // through app::TForm1, as the window drives it
    Cli,   // kolmar-cli as a process
};

struct RunOptions {
    XPlaneData xplane = XPlaneData::Classic;
    // nd.mdb: a copy of the region fixture's, unless `tables` names a folder of TSV tables (each
    // table it lacks taken from `baseTables`, when given), which the writer makes the database
    // of. A Jet 3 database is always made from tables (the region's, unless others are named).
    std::filesystem::path tables = {};
    std::filesystem::path baseTables = {};
    int jetVersion = 4;
    bool database = true;  // false: no nd.mdb
    // What the login prompt answers (the form) or the options say (kolmar-cli); empty: the
    // prompt is cancelled.
    std::optional<jet::Login> login = jet::Login{};
    xp11::LayoutRequest layout = xp11::LayoutRequest::Auto;
    Runner runner = Runner::Form;
    // The folders' names below the temporary folder (a name may hold several levels).
    std::string program = "program";
    std::string simulator = "FS9";
    std::string xplaneFolder = {};  // "X-Plane", or "X-Plane 11" for X-Plane 11/12 data, unless given
    // kolmar.ini names the roots as a user of Windows may type them: in another letter case,
    // with a trailing backslash.
    bool settingsInAnotherLetterCase = false;
    bool settings = true;  // false: no kolmar.ini
};

// The output of a program run as a process.
struct ProgramResult {
    int status = -1;
    std::string output;  // standard output and standard error together
};

// Runs the shell command line `commandLine` in `workingFolder` (when given) with `stdinText` on
// its standard input.
ProgramResult runProgram(const std::string& commandLine, const std::string& stdinText = "",
                         const std::filesystem::path& workingFolder = {});

class ConversionRun {
public:
    explicit ConversionRun(RunOptions options = {});
    ConversionRun(const ConversionRun&) = delete;
    ConversionRun& operator=(const ConversionRun&) = delete;

    const RunOptions& options() const { return options_; }

    // The folders, in memory where the system allows: a run flushes every file it writes.
    TempDir root{true};
    std::filesystem::path programFolder;
    std::filesystem::path simulatorRoot;
    std::filesystem::path ndFolder;
    std::filesystem::path database;  // ndFolder / "nd.mdb"
    std::filesystem::path xplane;    // X-Plane's own folder
    std::filesystem::path defaultData;
    std::filesystem::path customData() const;
    // Where the run writes its three files: the default data for the classic layouts, Custom
    // Data for those of X-Plane 11/12.
    std::filesystem::path outputFolder() const;
    // Where the run keeps the files it found in the output folder (and the report of what it
    // left out).
    std::filesystem::path originals() const;

    // Writes nd.mdb of `tables` in the Jet version of options().
    void writeDatabase(const std::vector<jet::create::TableContents>& tables);
    // The tables of the region fixture's nd.mdb (region/tables).
    static std::vector<jet::create::TableContents> regionTables();

    // kolmar.ini naming `simulatorRoot` and `xplane` (as options() say), or the texts given.
    void writeSettings();
    void writeSettings(const std::string& ndRoot, const std::string& xplaneRoot);

    // The form: a host whose login answers as options() say and whose close() is recorded;
    // startForm() shows a new form on the program folder (its layouts as options() say) and
    // expects it ready to start.
    app::FormHost host();
    app::TForm1& startForm();
    app::TForm1& startForm(app::FormHost host);
    app::TForm1& form();  // the form started last (started now when there is none)
    bool closed = false;  // whether a form of this run closed, as after a completed run

    // One run, as options() say: Start pressed in the form (started when there is none), or
    // kolmar-cli -q run with the program folder as its home. The error the run ended with
    // ("" when it completed); runAsNobody() makes the run as "nobody" when the tests run as root.
    std::string run();
    std::string runAsNobody();
    // A new start of the program and one run, which must complete (as after a completed run
    // the program has closed).
    void runAgain();
    // kolmar-cli with `arguments` after --home and the program folder, in the run's folder.
    ProgramResult cli(const std::string& arguments, const std::string& stdinText = "") const;
    std::string homeArgument() const;

    // What the run wrote.
    std::string file(const std::string& name) const;                // of the output folder
    std::vector<std::string> lines(const std::string& name) const;  // its lines (CR LF)
    // The navaid, fix and airway files of the output folder, in that order.
    std::vector<std::string> writtenFiles() const;
    // X-Plane's default data, file by file (navaids, fixes, airways; "" for a missing file).
    std::vector<std::string> defaultDataFiles() const;
    // The lines of the report of what the run left out (beside the originals).
    std::vector<std::string> leftOut() const;
    // The findings of the strict check of the X-Plane 11/12 layouts on the output folder.
    std::vector<std::string> findings() const;
    // The keys of table keys: from the form's working store when a form ran (a Jet 3 database
    // keeps them there), in the store's order, else from nd.mdb as libmdb reads it, sorted.
    std::vector<std::string> keys();

private:
    void makeDatabase();
    void putXPlaneData();

    RunOptions options_;
    std::unique_ptr<app::TForm1> form_;
};

// True when a line of `lines` starts with `prefix` and holds `part`.
bool hasLine(const std::vector<std::string>& lines, const std::string& prefix, const std::string& part);
// The lines of a file split at LF (an expected file of a case).
std::vector<std::string> lfLines(const std::filesystem::path& file);

}  // namespace kolmar::test
