// Conversion runs on databases built by the writer from the small table folders beside this
// test (data/conversion/<case>/, each with a README saying what it shows): the run reads the
// real .mdb file through the engine, as it reads the add-on's database. A case holds the tables
// it fills (the others come empty from data/conversion/base/), possibly an X-Plane navaid file,
// and the expected lines of the files it checks (<file>.expected).

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/form.h"
#include "jet/writer/jet_writer.h"
#include "jet/writer/tsv_tables.h"
#include "platform/error.h"
#include "support/test_support.h"

namespace kolmar::jet::writer {
namespace {

namespace fs = std::filesystem;

const fs::path kCases = fs::path(__FILE__).parent_path() / "data" / "conversion";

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

    explicit ConversionRun(const std::string& name) {
        for (const auto& folder : {exeDir, ndFolder, xpFolder}) fs::create_directories(folder);
        const fs::path folder = kCases / name;
        DatabaseWriter writer;
        writer.setTimestamp(1254355200);
        for (const auto& entry : fs::directory_iterator(kCases / "base")) {
            if (entry.path().extension() != ".tsv") continue;
            fs::path own = folder / entry.path().filename();
            writer.addTable(readTsvTable(fs::exists(own) ? own : entry.path()));
        }
        writer.write(ndFolder / "nd.mdb");
        fs::path navaids = fs::exists(folder / "earth_nav.dat") ? folder / "earth_nav.dat" : kCases / "base" / "earth_nav.dat";
        fs::copy_file(navaids, xpFolder / "earth_nav.dat");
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

    void expectFile(const std::string& name, const std::string& caseName) {
        auto written = kolmar::test::readCrlfLines(xpFolder / name);
        auto expected = expectedLines(kCases / caseName / (name.substr(0, name.find('.')) + ".expected"));
        EXPECT_EQ(written, expected) << name << " of case " << caseName;
    }
};

TEST(ConversionCases, AirwayGroupingOnLegsReadFromTheFile) {
    ConversionRun run("airway_grouping");
    run.convert();
    run.expectFile("earth_awy.dat", "airway_grouping");
}

TEST(ConversionCases, NavaidKindsReadFromTheFile) {
    ConversionRun run("navaid_kinds");
    run.convert();
    run.expectFile("earth_nav.dat", "navaid_kinds");
}

TEST(ConversionCases, IlsCategoriesReadFromTheFile) {
    ConversionRun run("ils_categories");
    run.convert();
    run.expectFile("earth_nav.dat", "ils_categories");
}

}  // namespace
}  // namespace kolmar::jet::writer
