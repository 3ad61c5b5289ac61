// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion runs on databases built by the writer from small table folders
// (tests/fixtures/conversion/<case>/, each with a README saying what it shows): the run reads
// the real .mdb file through the engine, as it reads the add-on's database. A case holds the
// tables it fills (the others come empty from conversion/base/), possibly an X-Plane navaid
// file, and the expected lines of the files it checks (<file>.expected). A case of the X-Plane
// 11/12 layouts also holds X-Plane's default fix file and an apt.dat; its files are written into
// X-Plane's Custom Data folder and pass the check of those layouts.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "app/form.h"
#include "jet/writer/jet_writer.h"
#include "jet/writer/tsv_tables.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/test_support.h"
#include "xp11/layout_validator.h"

namespace kolmar::jet::writer {
namespace {

namespace fs = std::filesystem;

// A case folder of tests/fixtures/conversion/ (or a file in it).
fs::path conversionCase(const std::string& name) { return kolmar::test::fixture("conversion/" + name); }

std::vector<std::string> expectedLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(kolmar::test::readFile(file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The folders of a run: the program's folder with kolmar.ini, the simulator's root with
// feelthere/nd/nd.mdb, X-Plane's root with Resources/default data/earth_nav.dat.
struct ConversionRun {
    kolmar::test::TempDir root;
    fs::path exeDir = root / "program";
    fs::path ndFolder = root / "fs9" / "feelthere" / "nd";
    fs::path xpFolder = root / "x-plane" / "Resources" / "default data";

    // The tables of `folder`, each table it lacks taken empty from the base case.
    explicit ConversionRun(const fs::path& folder) {
        for (const auto& path : {exeDir, ndFolder, xpFolder}) fs::create_directories(path);
        DatabaseWriter writer;
        writer.setTimestamp(1254355200);
        for (const auto& entry : fs::directory_iterator(conversionCase("base"))) {
            if (entry.path().extension() != ".tsv") continue;
            fs::path own = folder / entry.path().filename();
            writer.addTable(readTsvTable(fs::exists(own) ? own : entry.path()));
        }
        writer.write(ndFolder / "nd.mdb");
        fs::path navaids = fs::exists(folder / "earth_nav.dat") ? folder / "earth_nav.dat" : conversionCase("base/earth_nav.dat");
        fs::copy_file(navaids, xpFolder / "earth_nav.dat");
        for (const char* name : {"earth_fix.dat", "earth_awy.dat"})
            if (fs::exists(folder / name)) fs::copy_file(folder / name, xpFolder / name);
        if (fs::exists(folder / "apt.dat")) {
            const fs::path airports = root / "x-plane" / "Resources" / "default scenery" / "default apt dat" / "Earth nav data";
            fs::create_directories(airports);
            fs::copy_file(folder / "apt.dat", airports / "apt.dat");
        }
        kolmar::test::writeFile(exeDir / "kolmar.ini", "[Main]\r\nCestaND=" + (root / "fs9").string() +
                                                           "\r\nCestaXP=" + (root / "x-plane").string() + "\r\n");
    }

    void convert() {
        app::FormHost host;
        host.login = [](const std::string&) { return Login{}; };
        app::TForm1 form(host, exeDir.string());
        form.FormShow();
        ASSERT_TRUE(form.ready()) << "the program finds no database or navaid file";
        form.Button2Click();
    }

    void expectFile(const std::string& name, const std::string& caseName, const fs::path& folder = {}) {
        auto written = kolmar::test::readCrlfLines((folder.empty() ? xpFolder : folder) / name);
        auto expected = expectedLines(conversionCase(caseName + "/" + name.substr(0, name.find('.')) + ".expected"));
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
    ConversionRun run(conversionCase(oneFile.folder));
    run.convert();
    run.expectFile(oneFile.file, oneFile.folder);
}

INSTANTIATE_TEST_SUITE_P(ConversionCases, OneFileConversion,
                         testing::Values(OneFileCase{"airway grouping on legs", "airway_grouping", "earth_awy.dat"},
                                         OneFileCase{"navaid kinds", "navaid_kinds", "earth_nav.dat"},
                                         OneFileCase{"ils categories", "ils_categories", "earth_nav.dat"}),
                         kolmar::test::ByCaseName{});

// Runs an X-Plane 11/12 case: its three files in Custom Data pass the check of those layouts
// and are the case's expected lines.
void expectXPlane11Case(ConversionRun& run, const std::string& caseName) {
    run.convert();
    const fs::path custom = run.root / "x-plane" / "Custom Data";
    std::vector<std::string> findings;
    for (const auto& finding : kolmar::xp11::validateNavdataFolder(custom)) findings.push_back(describe(finding));
    EXPECT_EQ(findings, std::vector<std::string>{});
    for (const char* name : {"earth_nav.dat", "earth_fix.dat", "earth_awy.dat"}) run.expectFile(name, caseName, custom);
}

TEST(ConversionCases, RegionsOfTheXPlane11LayoutsFromTheDefaultData) {
    ConversionRun run(conversionCase("xp11_regions"));
    expectXPlane11Case(run, "xp11_regions");
}

TEST(ConversionCases, TheXPlane11LayoutsLeaveOutNothingReal) {
    ConversionRun run(conversionCase("xp11_nothing_left_out"));
    expectXPlane11Case(run, "xp11_nothing_left_out");
    // The report beside earth_nav.ori, one line for each row left out and each fix made.
    run.expectFile("left_out.txt", "xp11_nothing_left_out", run.exeDir);
}

TEST(ConversionCases, TheBundledSampleRegionConverts) {
    // The sample of `make demo` (tools/sample-data/region): tables and navaid file together.
    const fs::path sample = kolmar::test::sourceFile("tools/sample-data/region");
    kolmar::test::TempDir staging;
    fs::copy(sample / "tables", staging.path());
    fs::copy_file(sample / "earth_nav.dat", staging / "earth_nav.dat");
    ConversionRun run(staging.path());
    run.convert();

    auto waypoints = readTsvTable(sample / "tables" / "Waypoints.tsv").rows.size();
    auto fixes = kolmar::test::readCrlfLines(run.xpFolder / "earth_fix.dat");
    EXPECT_EQ(fixes.size(), waypoints + 4);
    EXPECT_EQ(fixes[1], "600 Version - 2024.03");
    auto airways = kolmar::test::readCrlfLines(run.xpFolder / "earth_awy.dat");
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
    for (const auto& line : kolmar::test::readCrlfLines(run.xpFolder / "earth_nav.dat")) {
        codes[line.substr(0, line.find(' '))]++;
    }
    for (const char* code : {"2", "3", "4", "5", "6", "7", "8", "9", "12", "13"}) EXPECT_GT(codes[code], 0) << code;
    EXPECT_EQ(codes["7"], 9);  // the 8 of the ILS runways and the one of an airport not in the database
}

}  // namespace
}  // namespace kolmar::jet::writer
