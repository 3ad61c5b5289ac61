// SPDX-License-Identifier: GPL-3.0-or-later
// The navaid passes on the region fixture: earth_nav.dat, a real X-Plane navaid extract
// (tests/fixtures/region/, made outside this project), and nd.mdb, the region's database
// written by an independent Jet library.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "navdata/navigation_database.h"
#include "jet/store/database.h"
#include "navdata/existing_navaid_reader.h"
#include "navdata/ils_import.h"
#include "xplane/classic/navaid_file_writer.h"
#include "navdata/navaid_import.h"
#include "xplane/classic/navaids_fixture.h"

namespace kolmar::classic {
namespace {

using navdata::ConversionState;
using navdata::connectionText;
using navdata::importIls;
using navdata::importNavaids;
using navdata::readExistingNavaids;
using test::RecordingProgress;

class RegionTest : public NavaidsTest {
protected:
    RegionTest() {
        std::filesystem::copy_file(kolmar::test::fixture("region/earth_nav.dat"), dir / "earth_nav.ori");
        extract = kolmar::test::readCrlfLines(kolmar::test::fixture("region/earth_nav.dat"));
    }
    std::vector<std::string> extract;
};

TEST_F(RegionTest, ReaderTakesWhatTheExtractHolds) {
    readExistingNavaids(state);
    // The counts of the extract's rows, as grep finds them (every such row lies between the
    // first localizer row and the first row 13):
    //   grep -c '^[789] '           -> 54 outer, middle and inner markers
    //   grep -c '^[45] '            -> 37 localizers, 35 of an ILS and 2 without glideslope
    //   grep -c '^6 '               -> 37 glideslopes
    //   grep -c '^12 .*DME-ILS'     -> 24 ILS DMEs
    EXPECT_EQ(state.navxp.size(), 54u);
    EXPECT_EQ(state.iloc.recordCount(), 37);
    EXPECT_EQ(state.igs.recordCount(), 37);
    EXPECT_EQ(state.idme.recordCount(), 24);
    EXPECT_EQ(positions(state.iloc).front(), (Position{"EDAC22", 50.973244, 12.495178, 219.964, "IALW", 0, 625}));
    EXPECT_EQ(positions(state.iloc).back(), (Position{"LKKV29", 50.207047, 12.9005, 293.132, "KVY", 0, 1988}));
    EXPECT_EQ(positions(state.idme).back(), (Position{"LZSL36", 48.629583, 19.131783, 0, "FS", 0.2, 1011}));
}

TEST_F(RegionTest, MarkersComeOutAsTheyWere) {
    readExistingNavaids(state);
    classic::writeNavaidFile(state);
    const std::vector<std::string> lines = writtenDataLines();
    EXPECT_EQ(lines.size(), 54u);
    // A marker line whose name words are single-blank separated comes out unchanged.
    const std::string eddm = "7  48.35540300  011.67597800   1487     0   0      83.400 ---- EDDM 08L OM";
    ASSERT_NE(std::find(extract.begin(), extract.end(), eddm), extract.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), eddm), lines.end());
    // Every other marker comes out from its fields: only the blank run inside the name
    // ("22  OM", a two-character runway in a three-character column) becomes one blank.
    std::vector<std::string> expected;
    for (const std::string& line : extract) {
        if (line.rfind("7 ", 0) != 0 && line.rfind("8 ", 0) != 0 && line.rfind("9 ", 0) != 0) continue;
        std::string same = line;
        if (const std::size_t gap = same.find("  OM"); gap != std::string::npos) same.erase(gap, 1);
        if (const std::size_t gap = same.find("  MM"); gap != std::string::npos) same.erase(gap, 1);
        if (const std::size_t gap = same.find("  IM"); gap != std::string::npos) same.erase(gap, 1);
        expected.push_back(same);
    }
    EXPECT_EQ(lines, expected);
}

TEST(RegionMerge, WholeMergeWithTheRegionDatabase) {
    kolmar::test::TempDir dir;
    RecordingProgress progress;
    ConversionState state;
    state.DataDir = dir.path().string();
    state.XpPath = dir.folderString();
    state.NdPath = kolmar::test::fixture("region").string() + "/";
    state.progress = &progress;
    std::filesystem::copy_file(kolmar::test::fixture("region/earth_nav.dat"), dir / "earth_nav.ori");
    state.db.ND.setConnectionString(connectionText(state.NdPath));
    state.db.ND.setLoginPrompt([](const std::string&) { return std::optional<jet::Login>(jet::Login{}); });
    state.db.ND.open();
    state.db.configq.open();
    state.db.Nav.open();
    state.db.ilsq.open();

    readExistingNavaids(state);
    importNavaids(state);
    importIls(state);
    classic::writeNavaidFile(state);

    const std::vector<std::string> lines = kolmar::test::readCrlfLines(dir / "earth_nav.dat");
    auto written = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_EQ(lines.at(1), "810 Version - 2013.10");
    // LKPR 24: every element is in the extract, so all three positions and elevations (and
    // the localizer's bearing) come from there; the glideslope keeps the database's heading.
    EXPECT_TRUE(written("4  50.10029400  014.22115800   1156 10910  27     244.947 PR   LKPR 24 ILS-cat-III"));
    EXPECT_TRUE(written("6  50.11556100  014.26809700   1140 10910  20  300244.997 PR   LKPR 24 GS"));
    EXPECT_TRUE(written("12  50.11556400  014.26809200   1175 10910  18       0.200 PR   LKPR 24 DME-ILS"));
    // EDAC 22: a glideslope angle of 3.3 degrees, and no ILS DME in the database.
    EXPECT_TRUE(written("6  50.98665300  012.51036900    619 10870  20  330220.014 IALW EDAC 22 GS"));
    // LKKV 29: a localizer without glideslope, at the extract's row 5.
    EXPECT_TRUE(written("5  50.20704700  012.90050000   1988 11155  27     293.132 KVY  LKKV 29 LOC"));
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("EDAC 22 DME-ILS") != std::string::npos;
    }));
    // The markers stay.
    EXPECT_TRUE(written("7  48.35540300  011.67597800   1487     0   0      83.400 ---- EDDM 08L OM"));
    ASSERT_EQ(state.written.size(), 1u);
    EXPECT_EQ(state.written[0].lines, lines.size());
    EXPECT_EQ(progress.calls.back(), "hide");
}

}  // namespace
}  // namespace kolmar::classic
