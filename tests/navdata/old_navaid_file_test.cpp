// SPDX-License-Identifier: GPL-3.0-or-later
// What the reader of the old navaid file does alike by both rules and in every layout it reads:
// the classic rules on the classic file (810), the newer layouts' rules on 810, 1100 and 1150.
// The positions of the parts of each ILS go into `iloc`, `igs` and `idme` under the airport
// directly followed by the runway, VORs are noted for their variations, rows with a number
// outside its range are passed over and counted, a file without a localizer line is named,
// and each reading forgets the VORs of the last.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navdata/existing_navaid_reader.h"
#include "support/case_names.h"
#include "support/pass_fixture.h"

namespace kolmar::navdata {
namespace {

using test::Position;

// One layout of the old file, read by `rules`: its version line and the lines of a VOR, a
// localizer (true bearing 245.5), its glideslope and its ILS DME (bias 0.2) in that layout.
struct ReadingCase {
    const char* name;
    OldNavaidRules rules;
    const char* versionLine;
    const char* vor;
    const char* localizer;
    const char* glideslope;
    const char* ilsDme;
    const char* outOfRange;  // a glideslope at latitude 95
};

void PrintTo(const ReadingCase& reading, std::ostream* os) { *os << reading.name; }

const ReadingCase kReadings[] = {
    {"ClassicRulesOn810", OldNavaidRules::Classic, "810 Version - data cycle 2013.10",
     "3  50.00000000  014.00000000    300 11390 130   -3.5 OKL  PRAHA VOR-DME",
     "4  50.10000000  014.26000000    300 10950  18     245.500 IABC ABCD 25L ILS-cat-I",
     "6  50.20000000  014.36000000    302 10950  10  300245.500 IABC ABCD 25L GS",
     "12  50.30000000  014.46000000    304 10950  18       0.200 IABC ABCD 25L DME-ILS",
     "6  95.20000000  014.36000000    302 10950  10  300245.500 IABC ABCD 25L GS"},
    {"NewerRulesOn810", OldNavaidRules::ByVersion, "810 Version - data cycle 2013.10",
     "3  50.00000000  014.00000000    300 11390 130   -3.5 OKL  PRAHA VOR-DME",
     "4  50.10000000  014.26000000    300 10950  18     245.500 IABC ABCD 25L ILS-cat-I",
     "6  50.20000000  014.36000000    302 10950  10  300245.500 IABC ABCD 25L GS",
     "12  50.30000000  014.46000000    304 10950  18       0.200 IABC ABCD 25L DME-ILS",
     "6  95.20000000  014.36000000    302 10950  10  300245.500 IABC ABCD 25L GS"},
    {"NewerRulesOn1100", OldNavaidRules::ByVersion, "1100 Version - data cycle 1310",
     "3  50.00000000  014.00000000    300 11390 130   -3.5 OKL  ENRT LK PRAHA VOR-DME",
     "4  50.10000000  014.26000000    300 10950  18     245.500 IABC ABCD LK 25L ILS-cat-I",
     "6  50.20000000  014.36000000    302 10950  10  300245.500 IABC ABCD LK 25L GS",
     "12  50.30000000  014.46000000    304 10950  18       0.200 IABC ABCD LK 25L DME-ILS",
     "6  95.20000000  014.36000000    302 10950  10  300245.500 IABC ABCD LK 25L GS"},
    // From 1150 on a localizer's figure is its magnetic course x 360 + its true bearing.
    {"NewerRulesOn1150", OldNavaidRules::ByVersion, "1150 Version - data cycle 1310",
     "3  50.00000000  014.00000000    300 11390 130   -3.5 OKL  ENRT LK PRAHA VOR-DME",
     "4  50.10000000  014.26000000    300 10950  18   88445.500 IABC ABCD LK 25L ILS-cat-I",
     "6  50.20000000  014.36000000    302 10950  10  300245.500 IABC ABCD LK 25L GS",
     "12  50.30000000  014.46000000    304 10950  18       0.200 IABC ABCD LK 25L DME-ILS",
     "6  95.20000000  014.36000000    302 10950  10  300245.500 IABC ABCD LK 25L GS"},
};

class OldNavaidFile : public test::PassTest, public testing::WithParamInterface<ReadingCase> {
protected:
    // Writes the old file with `lines` between its header and "99" (each line ending with
    // CR LF) and reads it by the case's rules.
    void read(const std::vector<std::string>& lines) {
        std::string text = std::string("I\r\n") + GetParam().versionLine + "\r\n";
        for (const std::string& line : lines) text += line + "\r\n";
        writeOriginal(text + "99\r\n");
        readOldNavaidFile(state, GetParam().rules);
    }
    std::string path() const { return state.originalNavaidFile(); }
};

TEST_P(OldNavaidFile, TakesThePartsOfEachIlsIntoTheirTables) {
    const ReadingCase& c = GetParam();
    read({c.vor, c.localizer, c.glideslope, c.ilsDme});
    EXPECT_EQ(positions(state.iloc), (std::vector<Position>{{"ABCD25L", 50.1, 14.26, 245.5, "IABC", 0, 300}}));
    EXPECT_EQ(positions(state.igs), (std::vector<Position>{{"ABCD25L", 50.2, 14.36, 0, "IABC", 0, 302}}));
    EXPECT_EQ(positions(state.idme), (std::vector<Position>{{"ABCD25L", 50.3, 14.46, 0, "IABC", 0.2, 304}}));
    EXPECT_EQ(state.oldVors.nearest("OKL", 50.0, 14.0), -3.5);
    EXPECT_TRUE(progress.calls.empty());  // the reader shows nothing
    EXPECT_TRUE(state.warnings.empty());
}

TEST_P(OldNavaidFile, PassesOverRowsWithANumberOutsideItsRange) {
    const ReadingCase& c = GetParam();
    read({c.localizer, c.outOfRange, c.glideslope});
    EXPECT_EQ(positions(state.igs), (std::vector<Position>{{"ABCD25L", 50.2, 14.36, 0, "IABC", 0, 302}}));
    EXPECT_EQ(state.warnings, (std::vector<std::string>{
                                  path() + ": 1 row was passed over, with a number outside its range or a control character"}));
}

TEST_P(OldNavaidFile, NamesAFileWithoutALocalizerLineAndStillNotesItsVors) {
    read({GetParam().vor});
    EXPECT_EQ(state.iloc.recordCount(), 0);
    EXPECT_EQ(state.oldVors.nearest("OKL", 50.0, 14.0), -3.5);
    EXPECT_EQ(state.warnings,
              (std::vector<std::string>{path() +
                                        ": no localizer line (row code 4 or 5) in this copy of X-Plane's navaid file, so "
                                        "no marker beacons or ILS positions could be taken from it"}));
}

// The VORs noted by one reading are forgotten by the next (the run empties the position
// tables itself before it reads).
TEST_P(OldNavaidFile, EachReadingForgetsTheVorsOfTheLastOne) {
    const ReadingCase& c = GetParam();
    read({c.vor, c.localizer});
    read({c.localizer});
    EXPECT_EQ(state.oldVors.nearest("OKL", 50.0, 14.0), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Layouts, OldNavaidFile, testing::ValuesIn(kReadings), kolmar::test::ByCaseName());

}  // namespace
}  // namespace kolmar::navdata
