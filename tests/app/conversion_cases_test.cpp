// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion runs on databases built by the writer from small table folders
// (tests/fixtures/conversion/<case>/, each with a README saying what it shows): the run reads
// the real .mdb file through the engine, as it reads the add-on's database. A case holds the
// tables it fills (the others come empty from conversion/base/), possibly an X-Plane navaid
// file, and the expected lines of the files it checks (<file>.expected). A case of the X-Plane
// 11/12 layouts also holds X-Plane's default fix file and an apt.dat; its files are written into
// X-Plane's Custom Data folder and pass the check of those layouts.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "app/form.h"
#include "jet/create/jet_writer.h"
#include "kolmar-mkdb/tsv_tables.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/conversion_run.h"
#include "support/layout_validator.h"

namespace kolmar::jet {
namespace {

namespace fs = std::filesystem;

// A case folder of tests/fixtures/conversion/ (or a file in it).
fs::path conversionCase(const std::string& name) { return kolmar::test::fixture("conversion/" + name); }

// The run of the case folder `folder`: its tables (each table it lacks taken empty from the base
// case) written into nd.mdb; its X-Plane files (earth_nav.dat, else the base case's; earth_fix.dat,
// earth_awy.dat) in the default data; its apt.dat among X-Plane's airports. The form converts.
struct CaseRun : kolmar::test::ConversionRun {
    explicit CaseRun(const fs::path& folder)
        : ConversionRun({.xplane = kolmar::test::XPlaneData::None, .tables = folder, .baseTables = conversionCase("base")}) {
        const fs::path navaids = fs::exists(folder / "earth_nav.dat") ? folder / "earth_nav.dat" : conversionCase("base/earth_nav.dat");
        fs::copy_file(navaids, defaultData / "earth_nav.dat");
        for (const char* name : {"earth_fix.dat", "earth_awy.dat"})
            if (fs::exists(folder / name)) fs::copy_file(folder / name, defaultData / name);
        if (fs::exists(folder / "apt.dat")) {
            const fs::path airports = xplane / "Resources" / "default scenery" / "default apt dat" / "Earth nav data";
            fs::create_directories(airports);
            fs::copy_file(folder / "apt.dat", airports / "apt.dat");
        }
    }

    void convert() { ASSERT_EQ(run(), ""); }

    // The lines of `name` as written into `folder` (the default data unless given) are those of
    // case `caseName`.
    void expectFile(const std::string& name, const std::string& caseName, const fs::path& folder = {}) {
        auto written = kolmar::test::readCrlfLines((folder.empty() ? defaultData : folder) / name);
        auto expected = kolmar::test::lfLines(conversionCase(caseName + "/" + name.substr(0, name.find('.')) + ".expected"));
        EXPECT_EQ(written, expected) << name << " of case " << caseName;
    }
};

// A case whose run checks one written file against the case's expected lines.
struct OneFileCase {
    const char* name;
    const char* folder;  // the case folder of tests/fixtures/conversion/
    const char* file;    // the file written and checked
};

class OneFileConversion : public testing::TestWithParam<OneFileCase> {};

TEST_P(OneFileConversion, ReadFromTheFile) {
    const OneFileCase& oneFile = GetParam();
    CaseRun run(conversionCase(oneFile.folder));
    run.convert();
    run.expectFile(oneFile.file, oneFile.folder);
}

INSTANTIATE_TEST_SUITE_P(ConversionCases, OneFileConversion,
                         testing::Values(OneFileCase{"airway grouping on legs", "airway_grouping", "earth_awy.dat"},
                                         OneFileCase{"navaid kinds", "navaid_kinds", "earth_nav.dat"},
                                         OneFileCase{"ils categories", "ils_categories", "earth_nav.dat"},
                                         OneFileCase{"ils localizer rows", "ils_localizer_rows", "earth_nav.dat"}),
                         kolmar::test::ByCaseName{});

// A run in the X-Plane 11/12 layouts: its files in Custom Data pass the check of those layouts,
// and `files` are those of case `caseName`.
void expectXPlane11Files(CaseRun& run, const std::string& caseName, const std::vector<const char*>& files) {
    const fs::path custom = run.customData();
    std::vector<std::string> findings;
    for (const auto& finding : kolmar::xp11::validateNavdataFolder(custom)) findings.push_back(describe(finding));
    EXPECT_EQ(findings, std::vector<std::string>{});
    for (const char* name : files) run.expectFile(name, caseName, custom);
}

TEST(ConversionCases, RegionsOfTheXPlane11LayoutsFromTheDefaultData) {
    CaseRun run(conversionCase("xp11_regions"));
    run.convert();
    expectXPlane11Files(run, "xp11_regions", {"earth_nav.dat", "earth_fix.dat", "earth_awy.dat"});
}

// The tables of case ils_localizer_rows with the same navaid file in the 1150 layout.
TEST(ConversionCases, LocalizerRowsInTheXPlane11Layouts) {
    kolmar::test::TempDir staging;
    for (const auto& entry : fs::directory_iterator(conversionCase("ils_localizer_rows")))
        if (entry.path().extension() == ".tsv") fs::copy_file(entry.path(), staging / entry.path().filename());
    fs::copy_file(conversionCase("xp11_ils_localizer_rows/earth_nav.dat"), staging / "earth_nav.dat");
    CaseRun run(staging.path());
    run.convert();
    expectXPlane11Files(run, "xp11_ils_localizer_rows", {"earth_nav.dat"});
}

// A case (the X-Plane 11/12 one unless another is named) copied into `staging`, with cells of
// its tables changed: the cell of `column` in data row `row` (from 1) set to `value`, and the
// column's heading to `heading` when one is given.
struct ChangedCell {
    const char* table;
    const char* column;
    std::size_t row;
    std::string value;
    std::string heading = {};
};

void changeCell(const fs::path& staging, const ChangedCell& cell) {
    const fs::path file = staging / (std::string(cell.table) + ".tsv");
    std::vector<std::string> lines = kolmar::test::lfLines(file);
    std::vector<std::string> headings;
    std::istringstream header(lines.at(0));
    for (std::string heading; std::getline(header, heading, '\t');) headings.push_back(heading);
    std::size_t column = 0;
    while (column < headings.size() && headings[column].substr(0, headings[column].find(':')) != cell.column) ++column;
    ASSERT_LT(column, headings.size()) << cell.column;
    const auto replaceCell = [column](std::string& line, const std::string& value) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < column; ++i) start = line.find('\t', start) + 1;
        const std::size_t end = line.find('\t', start);
        line.replace(start, end == std::string::npos ? std::string::npos : end - start, value);
    };
    if (!cell.heading.empty()) replaceCell(lines[0], cell.heading);
    replaceCell(lines.at(cell.row), cell.value);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    kolmar::test::writeFile(file, text);
}

void stageWithCells(const fs::path& staging, const std::vector<ChangedCell>& cells,
                    const std::string& caseName = "xp11_regions") {
    fs::copy(conversionCase(caseName), staging, fs::copy_options::recursive);
    for (const ChangedCell& cell : cells) changeCell(staging, cell);
}

// The message of a value outside its range.
std::string outsideItsRange(const std::string& text) {
    return text + "; mend the row in the database before converting it";
}

struct RefusedValue {
    const char* name;
    ChangedCell cell;
    std::string message;
};

void PrintTo(const RefusedValue& test, std::ostream* os) { *os << test.name; }

class RefusedValues : public testing::TestWithParam<RefusedValue> {};

// A value no file can hold ends the run before it reaches a conversion, naming table, row and
// value; X-Plane's default data stays as it was, and nothing is written into Custom Data.
TEST_P(RefusedValues, EndTheRunNamingTableRowAndValue) {
    kolmar::test::TempDir staging;
    stageWithCells(staging.path(), {GetParam().cell});
    CaseRun run(staging.path());
    const std::string defaultNavaids = kolmar::test::readFile(run.defaultData / "earth_nav.dat");
    ASSERT_TRUE(run.form().ready());
    EXPECT_EQ(run.run(), GetParam().message);
    EXPECT_EQ(kolmar::test::readFile(run.defaultData / "earth_nav.dat"), defaultNavaids);
    for (const char* name : {"earth_nav.dat", "earth_fix.dat", "earth_awy.dat"})
        EXPECT_FALSE(fs::exists(run.customData() / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedValues,
    testing::Values(
        // Airway ends: the airway pass, the first to read them, names them by their idents.
        RefusedValue{"WaypointLatitude", {"Waypoints", "Latitude", 3, "1e300"},
                     outsideItsRange("Table Waypoints, row Waypoints.Ident DOBRO: Latitude 1E300 lies outside -90 to 90")},
        RefusedValue{"WaypointLongitude", {"Waypoints", "Longtitude", 2, "-180.000001"},
                     outsideItsRange("Table Waypoints, row Waypoints.Ident PA: Longtitude -180.000001 lies outside -180 to 180")},
        RefusedValue{"NavaidLongitude", {"Navaids", "Longtitude", 2, "1e23"},
                     outsideItsRange("Table Navaids, row ID 2, Ident PA: Longtitude 1E23 lies outside -180 to 180")},
        RefusedValue{"IlsLatitude", {"ILSes", "Latitude", 1, "-90.5"},
                     outsideItsRange("Table ILSes, row ICAO LKPR, Runways.Ident 24, ILSes.Ident IRPR: Latitude -90.5 lies outside -90 "
                     "to 90")},
        RefusedValue{"GlideAngle", {"ILSes", "GsAngle", 1, "1e24"},
                     outsideItsRange("Table ILSes, row ICAO LKPR, Runways.Ident 24, ILSes.Ident IRPR: GsAngle 1E24 lies outside 0 to "
                     "90")},
        // The localizer's figure: the runway's true heading.
        RefusedValue{"RunwayHeading", {"Runways", "TrueHeading", 1, "1e24"},
                     outsideItsRange("Table Runways, row ICAO LKPR, Runways.Ident 24, ILSes.Ident IRPR: TrueHeading 1E24 lies outside "
                     "0 to 360")},
        RefusedValue{"NavaidIdOfTwentyDigits", {"Navaids", "ID", 2, "12345678901234567890", "ID:TEXT(20)"},
                     "Table Navaids, column ID: \"12345678901234567890\" is no ID, which is a whole number from "
                     "-2147483648 to 2147483647"}),
    kolmar::test::ByCaseName());

// The lines of a file that hold a control character (CR LF ends every line).
std::vector<std::string> linesWithControls(const fs::path& file) {
    std::vector<std::string> found;
    for (const std::string& line : kolmar::test::readCrlfLines(file))
        if (std::any_of(line.begin(), line.end(), [](char c) { return (c >= 0 && c < 32 && c != '\t') || c == 127; }))
            found.push_back(line);
    return found;
}

// A CR inside a navaid name or a waypoint ident of the database: the name is written with a
// blank in its place; in the X-Plane 11/12 layouts the waypoint, whose ident would no longer
// be one field, is left out with the airway rows that end at it, and every row passes the
// check of the layouts.
TEST(ConversionCases, ControlCharactersOfTheDatabaseNeverReachTheFiles) {
    kolmar::test::TempDir named;
    stageWithCells(named.path(), {{"Navaids", "Name", 1, "VLA\rSIM"}, {"Waypoints", "Ident", 6, "AR\rEG"}});
    CaseRun run(named.path());
    run.convert();
    const fs::path custom = run.customData();
    std::vector<std::string> findings;
    for (const auto& finding : kolmar::xp11::validateNavdataFolder(custom)) findings.push_back(describe(finding));
    EXPECT_EQ(findings, std::vector<std::string>{});
    const std::string navaids = kolmar::test::readFile(custom / "earth_nav.dat");
    EXPECT_NE(navaids.find("VLM  ENRT LK VLA SIM VOR-DME\r\n"), std::string::npos) << navaids;
    for (const char* name : {"earth_fix.dat", "earth_awy.dat"}) {
        const std::string text = kolmar::test::readFile(custom / name);
        EXPECT_EQ(text.find("AR EG"), std::string::npos) << text;
    }

    // The classic layouts: the blank stands in the navaid's name.
    kolmar::test::TempDir classic;
    stageWithCells(classic.path(), {{"Navaids", "Name", 1, "AL\rPHA\x01"}}, "navaid_kinds");
    CaseRun classicRun(classic.path());
    classicRun.convert();
    for (const char* name : {"earth_nav.dat", "earth_fix.dat", "earth_awy.dat"})
        EXPECT_EQ(linesWithControls(classicRun.defaultData / name), std::vector<std::string>{}) << name;
    EXPECT_NE(kolmar::test::readFile(classicRun.defaultData / "earth_nav.dat").find("VOA  AL PHA "), std::string::npos);
}

// What a control character of the database leaves out of the X-Plane 11/12 files (an ident
// or an airway name that would no longer be one field) is listed in the report with that
// reason, one line for each row and each level of an airway segment.
TEST(ConversionCases, TextsThatWouldSplitTheirRowsAreListedWithTheirReason) {
    kolmar::test::TempDir staging;
    stageWithCells(staging.path(), {{"Navaids", "Ident", 2, "P\rA"},
                                    {"Waypoints", "Ident", 7, "PR\r12"},
                                    {"Airways", "Ident", 2, "L9\r84"}});
    CaseRun run(staging.path());
    run.convert();
    const fs::path custom = run.customData();
    const auto report = kolmar::test::readCrlfLines(
        kolmar::test::originalsFolder(run.programFolder, custom.string() + "/") / "left_out.txt");
    const std::string reason = ": its ident holds a blank or a control character, which would split the row";
    // Among the lines: the fixes made for the airway ends that this default data knows no fix of.
    const std::string made = ": made for an airway end, since no fix, VOR or NDB of its ident lies within 10 km; "
                             "region LK of its surroundings, since X-Plane's default data knows no fix of its ident "
                             "near it";
    const std::string name = ": its name holds a blank or a control character, which would split the row";
    EXPECT_EQ(report, (std::vector<std::string>{
                          "Left out as unresolved: 1 fixes, 1 navaids, 3 airway segments; fixes made for airway ends: 4",
                          "navaid row 2 P A \"PARDUBICE NDB\" at 50.300000 14.600000" + reason,
                          "fix FARAW at 10.000000 -30.000000" + made,
                          "fix N12 at 50.500000 15.000000" + made,
                          "fix NEWFX at 50.400000 14.900000" + made,
                          "fix PA at 50.300300 14.600300" + made,
                          "fix PR 12 at 50.050000 14.250000" + reason,
                          "airway segment DOBRO at 48.510000 18.490000 - FARAW at 10.000000 -30.000000, level 1 "
                          "(L9 84)" + name,
                          "airway segment DOBRO at 50.010000 15.010000 - VLM at 50.200000 14.800000, level 1 "
                          "(L9 84)" + name,
                          "airway segment ARVEG at 50.100000 14.200000 - PR 12 at 50.050000 14.250000, level 1 "
                          "(UL984): the end PR 12 at 50.050000 14.250000 names nothing written"}));
}

TEST(ConversionCases, TheXPlane11LayoutsLeaveOutNothingReal) {
    CaseRun run(conversionCase("xp11_nothing_left_out"));
    run.convert();
    expectXPlane11Files(run, "xp11_nothing_left_out", {"earth_nav.dat", "earth_fix.dat", "earth_awy.dat"});
    // The report beside earth_nav.ori, one line for each row left out and each fix made.
    run.expectFile("left_out.txt", "xp11_nothing_left_out",
                   kolmar::test::originalsFolder(run.programFolder, run.customData().string() + "/"));
}

TEST(ConversionCases, TheBundledSampleRegionConverts) {
    // The sample of `make demo` (tools/sample-data/region): tables and navaid file together.
    const fs::path sample = kolmar::test::sourceFile("tools/sample-data/region");
    kolmar::test::TempDir staging;
    fs::copy(sample / "tables", staging.path());
    fs::copy_file(sample / "earth_nav.dat", staging / "earth_nav.dat");
    CaseRun run(staging.path());
    run.convert();

    auto waypoints = mkdb::readTsvTable(sample / "tables" / "Waypoints.tsv").rows.size();
    auto fixes = kolmar::test::readCrlfLines(run.defaultData / "earth_fix.dat");
    EXPECT_EQ(fixes.size(), waypoints + 4);
    EXPECT_EQ(fixes[1], "600 Version - 2024.03");
    auto airways = kolmar::test::readCrlfLines(run.defaultData / "earth_awy.dat");
    std::size_t low = 0, high = 0;
    for (const auto& line : airways) {
        if (line.find(" 1 055 240 ") != std::string::npos) ++low;
        if (line.find(" 2 240 460 ") != std::string::npos) ++high;
    }
    EXPECT_GT(low, 100u);
    EXPECT_GT(high, 50u);
    // Every row code of the navaid file: from the database 2, 3, 4, 5, 6, 12, 13; markers
    // 7, 8 and 9 from the X-Plane file.
    std::map<std::string, int> codes;
    for (const auto& line : kolmar::test::readCrlfLines(run.defaultData / "earth_nav.dat")) {
        codes[line.substr(0, line.find(' '))]++;
    }
    for (const char* code : {"2", "3", "4", "5", "6", "7", "8", "9", "12", "13"}) EXPECT_GT(codes[code], 0) << code;
    EXPECT_EQ(codes["7"], 9);  // the 8 of the ILS runways and the one of an airport not in the database
}

}  // namespace
}  // namespace kolmar::jet
