// SPDX-License-Identifier: GPL-3.0-or-later
// kolmar-cli end to end on the region fixture (tests/fixtures/region: nd.mdb written by an
// independent Jet library with its tables as TSV beside it, earth_nav.dat a real X-Plane
// extract). The expected lines were worked out by hand from the TSV tables.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "jet/format/catalog.h"
#include "jet/format/page_channel.h"
#include "jet/format/general_sort_key.h"
#include "platform/unicode_text.h"
#include "support/index_tree.h"
#include "support/libmdb_reader.h"
#include "support/mdb_reader.h"
#include "support/case_names.h"
#include "support/conversion_run.h"
#include "support/layout_validator.h"

namespace {

using kolmar::test::readCrlfLines;
using kolmar::test::readFile;
using kolmar::test::fixture;
using kolmar::test::TempDir;
using kolmar::test::writeFile;
namespace fs = std::filesystem;

using Result = kolmar::test::ProgramResult;
using kolmar::test::ConversionRun;
using kolmar::test::runProgram;

// Runs kolmar-cli with `arguments`.
Result runCli(const std::string& arguments, const std::string& stdinText = "", const fs::path& workingFolder = {}) {
    return runProgram(std::string(KOLMAR_CLI_PATH) + " " + arguments, stdinText, workingFolder);
}

// A home folder with kolmar.ini naming a Flight Simulator root and an X-Plane root as a user
// of Windows may type them (in another letter case, the first with a trailing backslash).
kolmar::test::RunOptions installation(int jetVersion = 4) {
    kolmar::test::RunOptions options;
    options.jetVersion = jetVersion;
    options.program = "home";
    options.settingsInAnotherLetterCase = true;
    return options;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(CliTest, ConvertsTheRegionFixture) {
    ConversionRun setup(installation());
    const std::string originalNavaids = readFile(setup.defaultData / "earth_nav.dat");
    Result result = runCli(setup.homeArgument() + " --list -q");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("earth_awy.dat: "), std::string::npos) << result.output;
    EXPECT_EQ(readFile(setup.originals() / "earth_nav.ori"), originalNavaids);

    for (const char* name : {"earth_fix.dat", "earth_awy.dat", "earth_nav.dat"}) {
        std::string bytes = readFile(setup.defaultData / name);
        // Every line ends with CR LF, and nothing follows the terminator.
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(bytes.substr(bytes.size() - 4), "99\r\n") << name;
        std::size_t bareLf = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) ++bareLf;
        EXPECT_EQ(bareLf, 0u) << name;
    }

    auto fixes = readCrlfLines(setup.defaultData / "earth_fix.dat");
    ASSERT_GE(fixes.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(fixes.begin(), fixes.begin() + 3),
              (std::vector<std::string>{"I", "600 Version - 2013.10", ""}));
    EXPECT_EQ(fixes.size(), 1217u + 4u);  // every waypoint, header and terminator
    EXPECT_TRUE(contains(fixes, " 50.993775  012.521039 ABU"));

    auto airways = readCrlfLines(setup.defaultData / "earth_awy.dat");
    EXPECT_EQ(airways[1], "640 Version - 2013.10");
    // Two low and two high legs between ABLOM and LEDRI: one low and one high segment.
    EXPECT_TRUE(contains(airways, "ABLOM  48.067500  017.087778 LEDRI  48.090833  017.182778 1 055 240 L725-M985"));
    EXPECT_TRUE(contains(airways, "ABLOM  48.067500  017.087778 LEDRI  48.090833  017.182778 2 240 460 UL725-UM985"));

    auto navaids = readCrlfLines(setup.defaultData / "earth_nav.dat");
    EXPECT_EQ(navaids[1], "810 Version - 2013.10");
    const std::vector<std::string> expected = {
        // NDB ABU: 330 kHz, range 75 for every NDB.
        "2  50.99377500  012.52103900    581   330  75    0.0 ABU  ALTENBURG NDB",
        // VOR-DME BNO on 113.90 MHz with usage B, with the variation of X-Plane's BNO, and its DME.
        "3  49.15006400  016.69258100    800 11390 195    1.0 BNO  BRNO VOR-DME",
        "12  49.15006400  016.69258100    800 11390 195       0.000 BNO  BRNO VOR-DME DME",
        // Localizer of EDAC 22 at the position and bearing of the existing file.
        "4  50.97324400  012.49517800    625 10870  27     219.964 IALW EDAC 22 ILS-cat-I",
        // Its glideslope at the existing position and elevation; flags: database heading +
        // 1000 x 330.
        "6  50.98665300  012.51036900    619 10870  20  330220.014 IALW EDAC 22 GS",
        // The localizer without glideslope of EDQM 09 at the position, elevation and bearing of
        // the existing file's row 5.
        "5  50.28906400  011.86581100   1897 11070  27      86.788 IHOE EDQM 09 LOC",
        // Its DME at the existing file's position and elevation, with its bias.
        "12  50.28979200  011.85523100   1946 11070  18       0.300 IHOE EDQM 09 DME-ILS",
        // A marker taken over from the existing file, its name's blanks collapsed.
        "7  51.03976100  012.58067500    606     0   0     220.613 ---- EDAC 22 OM",
    };
    for (const std::string& line : expected) EXPECT_TRUE(contains(navaids, line)) << line;
}

// An X-Plane navaid file without localizer lines gives no markers or ILS positions: the run
// completes and says so, naming the copy it read; -q leaves out everything but errors.
TEST(CliTest, NavaidFileWithoutLocalizersIsNamedInAWarning) {
    ConversionRun setup(installation());
    writeFile(setup.defaultData / "earth_nav.dat", "I\r\n810 Version - empty\r\n\r\n99\r\n");
    const std::string warning = "kolmar-cli: warning: " + (setup.originals() / "earth_nav.ori").string() +
                                ": no localizer line (row code 4 or 5) in this copy of X-Plane's navaid file, so no marker "
                                "beacons or ILS positions could be taken from it\n";
    Result result = runCli(setup.homeArgument());
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find(warning), std::string::npos) << result.output;
    Result quiet = runCli(setup.homeArgument() + " -q");
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_EQ(quiet.output.find("warning"), std::string::npos) << quiet.output;
}

// nd.mdb changed, but its folder could not be put on the disk (the user may write in it but not
// read it, so that it cannot be opened): a warning about the user's own file, shown even with
// -q. Run as nobody when the tests run as root, for whom every folder opens.
TEST(CliTest, AFolderOfTheDatabaseNotPutOnTheDiskIsAWarningEvenWhenQuiet) {
    ConversionRun setup(installation());
    if (::geteuid() == 0)
        for (const auto& entry : fs::recursive_directory_iterator(setup.root.path()))
            kolmar::test::giveToNobody(entry.path());
    fs::permissions(setup.ndFolder, fs::perms::owner_write | fs::perms::owner_exec);
    const std::string asUser = ::geteuid() == 0 ? "runuser -u nobody -- " : "";
    Result quiet = runProgram(asUser + KOLMAR_CLI_PATH + " " + setup.homeArgument() + " -q");
    fs::permissions(setup.ndFolder, fs::perms::owner_all);
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_EQ(quiet.output, "kolmar-cli: warning: Table keys was written into the database '" +
                                (setup.ndFolder / "nd.mdb").string() +
                                "', but its folder could not be put on the disk (Permission denied): a power cut "
                                "before the system writes it out may bring back the file as it was; run sync to "
                                "write it out now.\n");
}

TEST(CliTest, MissingFolderSaysWhereItLookedAndOptionsConfirmIt) {
    ConversionRun setup(installation());
    writeFile(setup.programFolder / "kolmar.ini", "[Main]\r\nCestaND=/nonexistent\r\nCestaXP=/nonexistent\r\n");
    Result missing = runCli(setup.homeArgument());
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("earth_nav.dat"), std::string::npos) << missing.output;
    EXPECT_NE(missing.output.find("/nonexistent/resources/default data/"), std::string::npos) << missing.output;
    EXPECT_NE(missing.output.find("--xp"), std::string::npos) << missing.output;

    // A folder above X-Plane's is not taken; X-Plane's own folder is, for its default data.
    Result above = runCli(setup.homeArgument() + " --xp '" + setup.root.path().string() + "'");
    EXPECT_EQ(above.status, 2) << above.output;
    EXPECT_NE(above.output.find("earth_nav.dat is not in the folder given with --xp"), std::string::npos) << above.output;
    Result root = runCli(setup.homeArgument() + " --xp '" + (setup.root / "X-Plane").string() + "'");
    EXPECT_EQ(root.status, 2) << root.output;
    EXPECT_NE(root.output.find("The database nd.mdb was not found"), std::string::npos) << root.output;

    Result noDatabase = runCli(setup.homeArgument() + " --xp '" + setup.defaultData.string() + "'");
    EXPECT_EQ(noDatabase.status, 2);
    EXPECT_NE(noDatabase.output.find("nd.mdb"), std::string::npos) << noDatabase.output;

    Result both = runCli(setup.homeArgument() + " -q --xp '" + setup.defaultData.string() + "' --nd '" +
                         setup.ndFolder.string() + "'");
    EXPECT_EQ(both.status, 0) << both.output;
    EXPECT_TRUE(fs::exists(setup.defaultData / "earth_fix.dat"));
}

// Folders whose names an English locale's code page cannot hold: --home "日本", the X-Plane
// folder "Řízení letu" named in a UTF-8 kolmar.ini, the database folder given with --nd
// "Документы"; the files go where the names say, and the list names them as they are.
TEST(CliTest, FoldersOfAnyNameInAnEnglishLocale) {
    ConversionRun run({.program = "\xe6\x97\xa5\xe6\x9c\xac",
                       .simulator = "\xd0\x94\xd0\xbe\xd0\xba\xd1\x83\xd0\xbc\xd0\xb5\xd0\xbd\xd1\x82\xd1\x8b",
                       .xplaneFolder = "\xc5\x98\xc3\xad\x7a\x65\x6e\xc3\xad letu"});
    const fs::path& home = run.programFolder;
    const fs::path& xpFolder = run.defaultData;
    writeFile(home / "kolmar.ini", "[Main]\r\nCestaXP=" + run.xplane.string() + "\r\n");
    Result result = runProgram("env LC_ALL=en_US.UTF-8 " + std::string(KOLMAR_CLI_PATH) + " -q --list " +
                               run.homeArgument() + " --nd '" + run.ndFolder.string() + "'");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find((xpFolder / "earth_fix.dat").string() + ": "), std::string::npos) << result.output;
    EXPECT_EQ(readFile(kolmar::test::originalsFolder(home, xpFolder.string() + "/") / "earth_nav.ori"),
              readFile(fixture("region/earth_nav.dat")));
    for (const auto& entry : fs::recursive_directory_iterator(run.root.path()))
        EXPECT_EQ(entry.path().string().find('?'), std::string::npos) << entry.path();
}

TEST(CliTest, RelativeFoldersMeanTheFoldersWhereTheProgramWasStarted) {
    ConversionRun setup(installation());
    writeFile(setup.programFolder / "kolmar.ini", "");
    Result result = runCli("-q --home home --xp 'X-Plane/Resources/default data' --nd FS9/feelthere/nd/",
                           "", setup.root.path());
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(fs::exists(setup.originals() / "earth_nav.ori"));
    EXPECT_TRUE(fs::exists(setup.defaultData / "earth_awy.dat"));
}

TEST(CliTest, LoginFromOptionsAndPasswordFile) {
    ConversionRun setup(installation());
    writeFile(setup.root / "password", "secret\n");
    Result refused = runCli(setup.homeArgument() + " -q --user Admin --password-file '" +
                            (setup.root / "password").string() + "'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("Not a valid account name or password."), std::string::npos) << refused.output;
    EXPECT_FALSE(fs::exists(setup.originals() / "earth_nav.ori"));

    Result onCommandLine = runCli(setup.homeArgument() + " --password secret");
    EXPECT_NE(onCommandLine.status, 0);
    EXPECT_EQ(onCommandLine.output.find("secret"), std::string::npos) << onCommandLine.output;

    writeFile(setup.root / "empty", "");
    Result accepted = runCli(setup.homeArgument() + " -q --user admin --password-file '" +
                             (setup.root / "empty").string() + "'");
    EXPECT_EQ(accepted.status, 0) << accepted.output;
}

TEST(CliTest, TimingsListEveryStepAndTheRun) {
    ConversionRun setup(installation());
    Result result = runCli(setup.homeArgument() + " -q --timings");
    ASSERT_EQ(result.status, 0) << result.output;
    for (const char* step : {"connect and prepare", "copy of earth_nav.dat", "airways", "existing navaid file",
                             "navaids", "ILSes", "fixes", "navaid file", "the run"})
        EXPECT_NE(result.output.find(std::string("Time of ") + step + ": "), std::string::npos) << step;

    Result without = runCli(setup.homeArgument() + " -q");
    EXPECT_EQ(without.output.find("Time of"), std::string::npos) << without.output;
}

TEST(CliTest, FailedRunPrintsTheErrorWithAFullStop) {
    ConversionRun setup(installation());
    writeFile(setup.ndFolder / "nd.mdb", "this is not a database");
    Result result = runCli(setup.homeArgument() + " -q");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("nd.mdb"), std::string::npos) << result.output;
    std::string lastLine = result.output.substr(0, result.output.find('\n'));
    EXPECT_EQ(lastLine.back(), '.') << result.output;
    EXPECT_EQ(readFile(setup.defaultData / "earth_nav.dat"), readFile(fixture("region/earth_nav.dat")));
}

TEST(CliTest, ControlCharactersOfASettingsValueAreShownEscaped) {
    ConversionRun setup(installation());
    writeFile(setup.programFolder / "kolmar.ini", std::string("[Main]\r\nCestaXP=/no\0where\x1B[2J\r\n", 30));
    Result result = runCli(setup.homeArgument());
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.output.find("was not found in /no\\x00where\\x1B[2J/resources/default data/\n"),
              std::string::npos)
        << result.output;
}

TEST(CliTest, FileErrorsStartWithTheFileThenTheTextAndTheSystemsReason) {
    ConversionRun setup(installation());
    const fs::path original = setup.originals() / "earth_nav.ori";
    fs::create_directories(setup.originals());
    ASSERT_EQ(::mkfifo(original.c_str(), 0600), 0);
    Result result = runCli(setup.homeArgument() + " -q");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "kolmar-cli: " + original.string() + ": Cannot create file: it is a named pipe (FIFO).\n");
    EXPECT_FALSE(fs::exists(setup.defaultData / "earth_awy.dat"));

    fs::remove(original);
    fs::remove(setup.programFolder / "kolmar.ini");
    ASSERT_EQ(::mkfifo((setup.programFolder / "kolmar.ini").c_str(), 0600), 0);
    Result settings = runCli(setup.homeArgument() + " -q");
    EXPECT_EQ(settings.status, 1);
    EXPECT_EQ(settings.output, "kolmar-cli: " + (setup.programFolder / "kolmar.ini").string() +
                                   ": Cannot read the settings file: it is a named pipe (FIFO).\n");
}

TEST(CliTest, QuietPrintsNothingButErrors) {
    ConversionRun setup(installation());
    Result quiet = runCli(setup.homeArgument() + " -q");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.output, "");

    writeFile(setup.programFolder / "kolmar.ini", "[Main]\r\nCestaXP=/nonexistent\r\n");
    Result failed = runCli(setup.homeArgument() + " -q");
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(failed.output.rfind("kolmar-cli: X-Plane's navaid file earth_nav.dat was not found", 0), 0u)
        << failed.output;
}

TEST(CliTest, HomeThatDoesNotExistEndsWithStatusTwoAndIsNotCreated) {
    TempDir root;
    Result result = runCli("--home '" + (root / "missing").string() + "'");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output,
              "kolmar-cli: the folder given with --home does not exist: " + (root / "missing").string() + ".\n");
    EXPECT_FALSE(fs::exists(root / "missing"));

    writeFile(root / "file", "");
    Result file = runCli("--home '" + (root / "file").string() + "'");
    EXPECT_EQ(file.status, 2);
    EXPECT_NE(file.output.find("not a folder: " + (root / "file").string()), std::string::npos) << file.output;
}

TEST(CliTest, MissingSettingsFileIsReportedWithTheFolderSearched) {
    ConversionRun setup(installation());
    fs::remove(setup.programFolder / "kolmar.ini");
    TempDir wine;
    Result result = runProgram("WINEPREFIX='" + wine.path().string() + "' " + std::string(KOLMAR_CLI_PATH) + " " +
                           setup.homeArgument() + " --xp '" + setup.defaultData.string() + "' --nd '" +
                           setup.ndFolder.string() + "'");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("kolmar-cli: no kolmar.ini in " + setup.programFolder.string() +
                                 ": the default folders are looked at, and a folder not found there is asked for"),
              std::string::npos)
        << result.output;
    // What the file holds follows, with a template.
    EXPECT_NE(result.output.find("(--xp DIR, --nd DIR).\nkolmar.ini holds the section [Main] with two keys: CestaND"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("\n    [Main]\n    CestaND=c:\\Program Files\\Microsoft Games\\Flight Simulator 9\n"
                                 "    CestaXP=~/X-Plane 12\n"),
              std::string::npos)
        << result.output;
}

TEST(CliTest, HelpListsTheExitStatusesAndTheSettingsFolders) {
    TempDir user;
    Result result = runProgram("XDG_CONFIG_HOME='" + (user / "config").string() + "' XDG_DATA_HOME='" +
                               (user / "data").string() + "' " + std::string(KOLMAR_CLI_PATH) + " --help");
    EXPECT_EQ(result.status, 0);
    for (const std::string& line :
         {std::string("  0   the run completed\n"), std::string("  1   the run failed"),
          std::string("  2   a folder or file is missing"), std::string("  64  wrong options\n"),
          std::string("kolmar.ini beside the\nprogram, in "),
          std::string("  --home DIR            folder of kolmar.ini; the copies of X-Plane's files lie below it\n"),
          "Without --home now: " + (user / "config" / "kolmar" / "kolmar.ini").string() +
              " (not there yet),\n  X-Plane's files kept in " + (user / "data" / "kolmar").string() + "/\n"})
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\nin\n" << result.output;
    EXPECT_EQ(runCli("--no-such-option").status, 64);
}

TEST(CliTest, VersionIsTheProjectVersion) {
    Result result = runCli("--version");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output.rfind(std::string("kolmar-cli ") + KOLMAR_VERSION + "\n", 0), 0u) << result.output;
}

// X-Plane 11 default data in place of the classic navaid file: the run writes the X-Plane 11/12
// layouts into Custom Data, says so, and counts what it left out.
TEST(CliTest, XPlane11DataGetsItsLayoutsInCustomData) {
    ConversionRun setup(installation());
    for (const char* name : {"earth_nav.dat", "earth_fix.dat", "earth_awy.dat"})
        fs::copy_file(fixture(std::string("xp11-region/") + name), setup.defaultData / name,
                      fs::copy_options::overwrite_existing);
    const fs::path custom = setup.root / "X-Plane" / "Custom Data";
    Result result = runCli(setup.homeArgument() + " --user Admin");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("Layout:   X-Plane 11 and 12 (navaids 1150, fixes 1101, airways 1100) into " +
                                 custom.string() + "/\n"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find(custom.string() + "/earth_awy.dat: "), std::string::npos) << result.output;
    // The region's one airway end at a waypoint that no fix, VOR or NDB stands for (the DME PT)
    // gets a fix; the report beside earth_nav.ori lists it.
    const fs::path report = kolmar::test::originalsFolder(setup.programFolder, custom.string() + "/") / "left_out.txt";
    EXPECT_NE(result.output.find("Left out as unresolved: 0 fixes, 0 navaids, 0 airway segments; fixes made for "
                                 "airway ends: 1 (see " + report.string() + ")\n"),
              std::string::npos)
        << result.output;
    EXPECT_NE(readFile(report).find("\r\nfix PT at 50.474075 19.150336: made for an airway end"), std::string::npos);
    for (const auto& finding : kolmar::xp11::validateNavdataFolder(custom)) ADD_FAILURE() << describe(finding);

    // --layout 810 writes the classic layouts into the default data instead.
    Result classic = runCli(setup.homeArgument() + " --user Admin --layout 810 -q --list");
    ASSERT_EQ(classic.status, 0) << classic.output;
    EXPECT_NE(classic.output.find((setup.defaultData / "earth_fix.dat").string() + ": "), std::string::npos)
        << classic.output;
    EXPECT_EQ(classic.output.find("Left out"), std::string::npos) << classic.output;
}

// The summary of what was left out names the report as the list names the files: a control
// character of the X-Plane folder's name shown escaped, never sent to the terminal.
TEST(CliTest, TheLeftOutReportIsNamedEscapedAsEveryPath) {
    ConversionRun run({.xplane = kolmar::test::XPlaneData::Navaids1150, .xplaneFolder = "X-Plane\x1B[2J"});
    writeFile(run.programFolder / "kolmar.ini", "");
    Result result = run.cli("-q --list --xp '" + run.defaultData.string() + "' --nd '" + run.ndFolder.string() + "'");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find('\x1B'), std::string::npos) << result.output;
    std::string report = (run.originals() / "left_out.txt").string();
    report.replace(report.find('\x1B'), 1, "\\x1B");
    EXPECT_NE(result.output.find("(see " + report + ")\n"), std::string::npos) << result.output;
}

// A Jet 3 (Access 97) nd.mdb of the region's tables (tests/support/jet3_database.h) converts to
// the files of the Jet 4 fixture and stays as it was: table keys is kept in memory, which one
// warning on standard error says; -q, nothing but errors, leaves the warning out.
TEST(CliTest, Jet3DatabaseGivesTheFilesOfTheJet4OneAndOneWarning) {
    ConversionRun jet4(installation());
    ConversionRun jet3(installation(3));
    const fs::path& database = jet3.database;
    const std::string before = readFile(database);
    Result converted = runCli(jet4.homeArgument() + " -q");
    ASSERT_EQ(converted.status, 0) << converted.output;

    // Standard error alone: the program's standard output goes to /dev/null.
    Result errors = runProgram("{ " + std::string(KOLMAR_CLI_PATH) + " " + jet3.homeArgument() + " 2>&1 >/dev/null; }");
    ASSERT_EQ(errors.status, 0) << errors.output;
    const std::string warning = "kolmar-cli: warning: Table keys was not written into " + jet3.ndFolder.string() +
                                "/nd.mdb: only Jet 4 files are changed, and this one is Jet 3.\n";
    const std::size_t at = errors.output.find(warning);
    EXPECT_NE(at, std::string::npos) << errors.output;
    EXPECT_EQ(errors.output.find(warning, at + 1), std::string::npos) << errors.output;
    for (const char* name : {"earth_fix.dat", "earth_awy.dat", "earth_nav.dat"})
        EXPECT_TRUE(readFile(jet3.defaultData / name) == readFile(jet4.defaultData / name)) << name;
    EXPECT_EQ(readFile(database), before);

    Result quiet = runCli(jet3.homeArgument() + " -q");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.output, "");
    EXPECT_EQ(readFile(database), before);
}

// Airway ends whose idents hold characters beyond ASCII, a hyphen or a slash
// (tests/fixtures/conversion/airway_keys_beyond_ascii): the run completes, and table keys in
// nd.mdb holds their segment keys, read back by libmdb and by mdb-reader, its index listing
// them in the order of their keys in Jet's General sort order.
TEST(CliTest, AirwayEndsBeyondAsciiGiveTheirKeysToTheDatabase) {
    kolmar::test::RunOptions options = installation();
    options.tables = fixture("conversion/airway_keys_beyond_ascii");
    options.baseTables = fixture("conversion/base");
    ConversionRun setup(options);
    const fs::path& database = setup.database;

    // The program's texts in Windows-1252, which holds every character of the idents.
    Result result = runProgram("LC_ALL=C " + std::string(KOLMAR_CLI_PATH) + " " + setup.homeArgument() + " -q");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(readCrlfLines(setup.defaultData / "earth_awy.dat"),
              kolmar::test::lfLines(fixture("conversion/airway_keys_beyond_ascii/earth_awy.expected")));

    // The keys of ŽATEC-VDQ, ÉPINA-AB-CD, N/S1-ÉPINA, STRAS-SVDQ (STRAß-VDQ, the same key,
    // dropped) and ABCDA-EFG (ABCDÆ-FG, the same key, dropped), in the order of Jet's index.
    const std::vector<std::string> keys{"ABCDAEFG  ", "\xC3\x89PINAAB-CD", "N/S1 \xC3\x89PINA", "STRASSVDQ ",
                                        "\xC5\xBD" "ATECVDQ  "};
    std::vector<std::string> byMdbReader, expectedRows;
    std::vector<std::string> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(setup.keys(), sorted);  // as libmdb reads them
    for (const std::string& key : sorted) expectedRows.push_back("[\"" + key + "\"]");
    byMdbReader = kolmar::jet::test::rowsByMdbReader(database, "keys");
    std::sort(byMdbReader.begin(), byMdbReader.end());
    EXPECT_EQ(byMdbReader, expectedRows);

    // The index of klic, walked from its root: one entry per key, in that order.
    using kolmar::jet::format::Bytes;
    const std::string text = readFile(database);
    const Bytes image(text.begin(), text.end());
    kolmar::jet::format::PageReader pages(image, "nd.mdb");
    std::uint32_t definition = 0;
    for (const auto& entry : kolmar::jet::format::catalogEntries(pages, kolmar::jet::format::readCatalogDefinition(pages)))
        if (entry.name == "keys") definition = entry.definitionPage();
    ASSERT_NE(definition, 0u);
    const auto roots = kolmar::jet::test::indexRoots(image, definition);
    ASSERT_EQ(roots.size(), 1u);
    std::vector<Bytes> walked;
    for (const auto& entry : kolmar::jet::test::walkIndex(image, roots[0], definition).leafEntries)
        walked.emplace_back(entry.begin(), entry.end() - 4);  // less the row's page and number
    std::vector<Bytes> inJetOrder;
    for (const std::string& key : keys)
        inJetOrder.push_back(*kolmar::jet::format::generalSortKey(*kolmar::platform::utf16FromUtf8(key)));
    EXPECT_EQ(walked, inJetOrder);
}

TEST(CliTest, AnUnknownLayoutIsAWrongOption) {
    Result result = runCli("--layout 1200");
    EXPECT_EQ(result.status, 64);
    EXPECT_EQ(result.output, "kolmar-cli: Unknown layout \"1200\": use auto, 810 or 1150.\n");
}

// The pass captions and the login in the language of the locale, from the window's
// translation: English outside a Czech locale, the Czech texts unchanged in one.
struct LanguageCase {
    const char* name;
    const char* locale;
    std::vector<std::string> captions;
    std::vector<std::string> login;
};

void PrintTo(const LanguageCase& language, std::ostream* os) { *os << language.name; }

class CliLanguage : public testing::TestWithParam<LanguageCase> {};

TEST_P(CliLanguage, PassCaptionsInTheLanguageOfTheLocale) {
    const LanguageCase& language = GetParam();
    ConversionRun setup(installation());
    Result result = runProgram(std::string(language.locale) + " " + KOLMAR_CLI_PATH + " " + setup.homeArgument());
    ASSERT_EQ(result.status, 0) << language.locale << ": " << result.output;
    for (const std::string& caption : language.captions)
        EXPECT_NE(result.output.find("\n" + caption + "\n"), std::string::npos) << language.locale << ": " << result.output;
}

// The login is asked only on a terminal: the program runs on one made by script(1).
TEST_P(CliLanguage, LoginAskedInTheLanguageOfTheLocale) {
    if (std::system("command -v script > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "script(1) of util-linux is not installed: no terminal to ask the login on";
    const LanguageCase& language = GetParam();
    ConversionRun setup(installation());
    Result result = runProgram(std::string(language.locale) + " script -qec \"" + KOLMAR_CLI_PATH + " " +
                                   setup.homeArgument() + " -q\" /dev/null",
                               "\n\n");
    ASSERT_EQ(result.status, 0) << language.locale << ": " << result.output;
    for (const std::string& prompt : language.login)
        EXPECT_NE(result.output.find(prompt), std::string::npos) << language.locale << ": " << result.output;
    EXPECT_TRUE(fs::exists(setup.defaultData / "earth_fix.dat")) << language.locale;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, CliLanguage,
    testing::Values(
        LanguageCase{"English", "LC_ALL=C.UTF-8",
                     {"Converting airways", "Converting NDB+VOR", "Converting ILS", "Converting fixes"},
                     {"Database: ND", "User name: ", "Password: "}},
        LanguageCase{"GermanInEnglish", "LC_ALL= LANG=de_DE.UTF-8", {"Converting airways", "Converting fixes"},
                     {"Database: ND", "User name: "}},
        LanguageCase{"Czech", "LC_ALL=cs_CZ.UTF-8",
                     {"P\u0159enos Airways", "P\u0159enos NDB+VOR", "P\u0159enos ILS", "P\u0159enos FIX"},
                     {"Datab\u00E1ze: ND", "Jm\u00E9no: ", "Heslo: "}},
        LanguageCase{"CzechMessagesAlone", "LC_ALL= LANG=C LC_MESSAGES=cs_CZ.UTF-8", {"P\u0159enos Airways"},
                     {"Datab\u00E1ze: ND"}}),
    kolmar::test::ByCaseName());

}  // namespace
