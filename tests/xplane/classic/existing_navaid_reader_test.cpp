// SPDX-License-Identifier: GPL-3.0-or-later
// The existing navaid file reader: markers into navxp, localizer, glideslope and ILS-DME
// positions into iloc, igs and idme, from the copy "earth_nav.ori" in DataDir.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navdata/existing_navaid_reader.h"
#include "xplane/classic/navaids_fixture.h"
#include "platform/error.h"

namespace kolmar::classic {
namespace {

using navdata::Navaid;
using navdata::NavaidKind;
using navdata::OldNavaidFindings;
using navdata::OldNavaidRules;
using navdata::Station;
using navdata::readExistingNavaids;
using navdata::readOldNavaidFile;

const std::string kLoc = "4  50.10000000  014.26000000    300 10950  18     245.120 IABC ABCD 25L ILS-cat-I";
const std::string kLda = "5  50.15000000  014.31000000    310 10990  18     250.500 IXYZ ABCD 25L LDA";
const std::string kGs = "6  50.20000000  014.36000000    302 10950  10  300245.120 IABC ABCD 25L GS";
const std::string kIlsDme = "12  50.30000000  014.46000000    304 10950  18       0.200 IABC ABCD 25L DME-ILS";
const std::string kOuter = "7  50.40000000  014.56000000    300     0   0     245.120 ---- ABCD 25L OM";
const std::string kInner = "9  50.05000000  014.16000000    300     0   0     245.120 ---- ABCD 25L IM";
const std::string kVor = "3  50.00000000  014.00000000    300 11390 130   -3.5 OKL  PRAHA VOR-DME";
const std::string kEnd = "13  51.41126400  012.22377500    486 11215  25    0.0 LLD  Schkeuditz South DME";

// A navaid file: the header, the lines and the terminator, each line ending with `eol`.
std::string navFile(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
    std::string text = "I" + eol + "810 Version - data cycle 2013.10" + eol + eol;
    for (const std::string& line : lines) text += line + eol;
    return text + "99" + eol;
}

class ReaderTest : public NavaidsTest {
protected:
    void read(const std::string& bytes) {
        writeOriginal(bytes);
        readExistingNavaids(state);
    }
    int markers() { return static_cast<int>(state.navxp.size()); }
};

TEST_F(ReaderTest, MarkerRowWithRunsOfBlanks) {
    read(navFile({kLoc, "8   50.01234567 014.12345678      300  0   0   245.120  ----   ABCD    25     MM   "}));
    ASSERT_EQ(navxpRecords(),
              (std::vector<NavRecord>{{8, 50.01234567, 14.12345678, 300, 0, 0, 245.12, "----", "ABCD 25 MM"}}));
}

TEST_F(ReaderTest, TakesEachKindOfRowIntoItsTable) {
    read(navFile({kLoc, kLda, kGs, kIlsDme, kOuter, kInner, kEnd}));
    EXPECT_EQ(positions(state.iloc), (std::vector<Position>{{"ABCD25L", 50.1, 14.26, 245.12, "IABC", 0, 300},
                                                            {"ABCD25L", 50.15, 14.31, 250.5, "IXYZ", 0, 310}}));
    EXPECT_EQ(positions(state.igs), (std::vector<Position>{{"ABCD25L", 50.2, 14.36, 0, "IABC", 0, 302}}));
    EXPECT_EQ(positions(state.idme), (std::vector<Position>{{"ABCD25L", 50.3, 14.46, 0, "IABC", 0.2, 304}}));
    EXPECT_EQ(navxpRecords(), (std::vector<NavRecord>{{7, 50.4, 14.56, 300, 0, 0, 245.12, "----", "ABCD 25L OM"},
                                                      {9, 50.05, 14.16, 300, 0, 0, 245.12, "----", "ABCD 25L IM"}}));
    EXPECT_TRUE(progress.calls.empty());  // the reader shows nothing
    EXPECT_TRUE(state.warnings.empty());
}

// VOR rows stand before the first localizer in X-Plane's order of row codes; they are noted
// wherever they stand, with their ident, position and slaved variation (word 7).
TEST_F(ReaderTest, NotesEveryVorRowForItsVariation) {
    const std::string laterVor = "3  49.00000000  016.00000000    300 11390 130    4.0 BNO  BRNO VOR-DME";
    const std::string farVor = "3  10.00000000  010.00000000    300 11390 130    9.0 OKL  OTHER VOR";
    read(navFile({kVor, kLoc, laterVor, kEnd, farVor, " 3  49.0 16.0 300 11390 130 7.0 XXX X"}));
    EXPECT_EQ(state.oldVors.nearest("OKL", 50.0, 14.0), -3.5);
    EXPECT_EQ(state.oldVors.nearest("OKL", 10.0, 10.0), 9.0);
    EXPECT_EQ(state.oldVors.nearest("BNO", 49.0, 16.0), 4.0);
    EXPECT_EQ(state.oldVors.nearest("XXX", 49.0, 16.0), std::nullopt);  // a blank before the row code
    EXPECT_EQ(markers(), 0);
    // A file without localizer rows still gives its VORs; a new reading forgets the old ones.
    read(navFile({laterVor}));
    EXPECT_EQ(state.oldVors.nearest("BNO", 49.0, 16.0), 4.0);
    EXPECT_EQ(state.oldVors.nearest("OKL", 50.0, 14.0), std::nullopt);
}

TEST_F(ReaderTest, LookupTablesKeepFileOrderAndStandOnTheLastRecord) {
    const std::string secondLoc = "4  50.50000000  014.66000000    300 10950  18      65.120 IABD ABCD 25L ILS-cat-I";
    const std::string otherGs = "6  49.00000000  015.00000000    300 10950  10  300065.000 IXYZ WXYZ 07 GS";
    read(navFile({kLoc, kGs, secondLoc, otherGs}));
    EXPECT_EQ(state.iloc.asDouble("hdg"), 65.12);
    EXPECT_EQ(state.igs.asText("id"), "WXYZ07");
    EXPECT_EQ(positions(state.iloc), (std::vector<Position>{{"ABCD25L", 50.1, 14.26, 245.12, "IABC", 0, 300},
                                                            {"ABCD25L", 50.5, 14.66, 65.12, "IABD", 0, 300}}));
}

TEST_F(ReaderTest, RowsThatAreNeverTaken) {
    const std::vector<std::string> ignored = {
        "12  49.15006400  016.69258100    800 11390 130    0.0 BNO  BRNO VOR-DME",
        "12  50.30000000  014.46000000    300 10950  18       0.200 IABC ABCD 25L dme-ils",
        "12  50.30000000  014.46000000    300 10950  18       0.200 IABC ABCD 25L DME-ILSX",
        "12  50.30000000  014.46000000    300 10950  18       0.200 IABC ABCD 25L DME-ILS\t",
        " 7  50.40000000  014.56000000    300     0   0     245.120 ---- ABCD 25L OM",
        "7\t50.40000000  014.56000000    300     0   0     245.120 ---- ABCD 25L OM",
        " 4  50.10000000  014.26000000    300 10950  18     245.120 IABC ABCD 25L ILS-cat-I",
        "",
        "2  50.99377500  012.52103900    581   330  25    0.0 ABU  ALTENBURG NDB",
    };
    for (const std::string& line : ignored) {
        read(navFile({kLoc, line}));
        EXPECT_EQ(markers(), 0) << line;
        EXPECT_EQ(state.igs.recordCount(), 0) << line;
        EXPECT_EQ(state.idme.recordCount(), 0) << line;
    }
    EXPECT_EQ(state.iloc.recordCount(), static_cast<int>(ignored.size()));  // one kLoc per reading
}

// A localizer without glideslope (row 5: LOC, LDA, SDF) has its own place and course, often
// on a runway whose ILS is another localizer; it is taken like the localizer of an ILS.
TEST_F(ReaderTest, LocalizersWithoutGlideslopeAreTakenLikeThoseOfAnIls) {
    read(navFile({kLda, "5  50.28906400  011.86581100   1897 11070  18      86.788 IHOE EDQM 09  LOC", kEnd}));
    EXPECT_EQ(positions(state.iloc), (std::vector<Position>{{"ABCD25L", 50.15, 14.31, 250.5, "IXYZ", 0, 310},
                                                            {"EDQM09", 50.289064, 11.865811, 86.788, "IHOE", 0, 1897}}));
    EXPECT_TRUE(state.warnings.empty());
}

// The ILS part begins at the first localizer row of either kind.
TEST_F(ReaderTest, TheIlsPartBeginsAtTheFirstLocalizerOfEitherKind) {
    read(navFile({kOuter, kGs, kLda, kOuter, kGs, kLoc, kEnd}));
    EXPECT_EQ(markers(), 1);
    EXPECT_EQ(state.iloc.recordCount(), 2);
    EXPECT_EQ(state.igs.recordCount(), 1);
}

// The elevation of a position (word 4) is read as an integer; a word that does not convert
// gives 0, as for every number of the file.
TEST_F(ReaderTest, PositionsTakeTheElevationOfTheirRow) {
    struct Case {
        const char* word;
        std::int32_t elev;
    };
    const std::vector<Case> cases = {{"7609", 7609}, {"-12", -12}, {"+6", 6}, {"300.5", 0}, {"x", 0}};
    for (const Case& c : cases) {
        const std::string gs = std::string("6 50.2 14.36 ") + c.word + " 10950 10 300245.12 IABC ABCD 25L GS";
        const std::string dme = std::string("12 50.3 14.46 ") + c.word + " 10950 18 0.2 IABC ABCD 25L DME-ILS";
        const std::string lda = std::string("5 50.15 14.31 ") + c.word + " 10990 18 250.5 IXYZ ABCD 25L LDA";
        read(navFile({kLoc, lda, gs, dme}));
        EXPECT_EQ(positions(state.iloc).back().elev, c.elev) << c.word;
        EXPECT_EQ(positions(state.igs).back().elev, c.elev) << c.word;
        EXPECT_EQ(positions(state.idme).back().elev, c.elev) << c.word;
    }
}

TEST_F(ReaderTest, NothingBeforeTheFirstLocalizerNorAfterRowCode13) {
    read(navFile({kOuter, kGs, kIlsDme, kLoc, kOuter, kEnd, kOuter, kGs, kLoc}));
    EXPECT_EQ(markers(), 1);
    EXPECT_EQ(state.iloc.recordCount(), 1);
    EXPECT_EQ(state.igs.recordCount(), 0);
    EXPECT_EQ(state.idme.recordCount(), 0);
}

TEST_F(ReaderTest, AnyLineBeginningWith13StopsTheReading) {
    read(navFile({kLoc, "13x", kOuter}));
    EXPECT_EQ(markers(), 0);
}

TEST_F(ReaderTest, FileWithoutLocalizerRowsGivesEmptyTables) {
    read(navFile({kOuter, kGs, kIlsDme, " 4 x", "4\tx", " 5 x", "5\tx", kOuter}));
    EXPECT_EQ(markers(), 0);
    EXPECT_EQ(state.iloc.recordCount(), 0);
    EXPECT_EQ(state.igs.recordCount(), 0);
    EXPECT_EQ(state.idme.recordCount(), 0);
    EXPECT_TRUE(state.iloc.active());
    EXPECT_TRUE(state.igs.active());
    EXPECT_TRUE(state.idme.active());
}

TEST_F(ReaderTest, TheLastLineOfTheFileIsNeverHandled) {
    struct Case {
        std::string bytes;
        int markers;
    };
    const std::string start = kLoc + "\r\n";
    const std::vector<Case> cases = {
        {start + kOuter, 0},                       // last line without LF
        {start + kOuter + "\r\n", 0},              // last line with CR LF
        {start + kOuter + "\n", 0},                // last line with LF
        {start + kOuter + "\r\n" + "99", 1},       // a final line without LF is a line
        {start + kOuter + "\r\n" + "\r\n", 1},     // an empty last line
        {start + kOuter + "\r\n" + "x", 1},
        {kLoc, 0},                                 // only the localizer line: not handled
    };
    for (const Case& c : cases) {
        read(c.bytes);
        EXPECT_EQ(markers(), c.markers) << c.bytes;
    }
    read(kLoc + "\n" + kGs + "\n");
    EXPECT_EQ(state.igs.recordCount(), 0);
    read(kLoc + "\n" + kGs + "\n99");
    EXPECT_EQ(state.igs.recordCount(), 1);
}

TEST_F(ReaderTest, LineEndsWithLfOrCrLfAlike) {
    read(navFile({kLoc, kOuter}, "\n"));
    const std::vector<NavRecord> lf = navxpRecords();
    read(navFile({kLoc, kOuter}, "\r\n"));
    EXPECT_EQ(navxpRecords(), lf);
    ASSERT_EQ(lf.size(), 1u);
    EXPECT_EQ(lf[0].name, "ABCD 25L OM");
}

TEST_F(ReaderTest, CrAloneEndsALineLikeCrLf) {
    // A file saved with CR line ends only (the old Macintosh text form).
    read(navFile({kLoc, kGs, kIlsDme, kOuter}, "\r"));
    const std::vector<NavRecord> cr = navxpRecords();
    const std::vector<Position> crDme = positions(state.idme);
    read(navFile({kLoc, kGs, kIlsDme, kOuter}, "\r\n"));
    EXPECT_EQ(navxpRecords(), cr);
    EXPECT_EQ(positions(state.idme), (std::vector<Position>{crDme.at(0), crDme.at(0)}));
    // A CR within a line ends it there: here the DME row, then a line "x".
    const int dmes = state.idme.recordCount();
    read(navFile({kLoc, kIlsDme + "\rx", kOuter + "\r"}));
    EXPECT_EQ(state.idme.recordCount(), dmes + 1);
    EXPECT_EQ(navxpRecords().at(0).name, "ABCD 25L OM");
}

// Some editors save text as "Unicode", UTF-16 with or without a byte-order mark; such a file
// reads like the same text in one byte per character.
TEST_F(ReaderTest, Utf16FileReadsLikeTheSameText) {
    const std::string text = navFile({kVor, kLoc, kGs, kIlsDme, kOuter, kInner});
    auto utf16 = [&text](bool bigEndian, bool mark) {
        std::string bytes = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (char c : text) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return bytes;
    };
    read(text);
    const std::vector<NavRecord> markers = navxpRecords();
    ASSERT_EQ(markers.size(), 2u);
    for (const bool bigEndian : {false, true}) {
        for (const bool mark : {true, false}) {
            state.iloc.close();
            state.iloc.open();
            read(utf16(bigEndian, mark));
            EXPECT_EQ(navxpRecords(), markers) << "big endian " << bigEndian << ", mark " << mark;
            EXPECT_EQ(positions(state.iloc), (std::vector<Position>{{"ABCD25L", 50.1, 14.26, 245.12, "IABC", 0, 300}}));
            EXPECT_EQ(state.oldVors.nearest("OKL", 50.0, 14.0), -3.5);
            EXPECT_TRUE(state.warnings.empty());
        }
    }
}

// A file with no localizer line gives nothing; the run goes on, and says so, naming the file.
TEST_F(ReaderTest, FileWithoutLocalizerLineIsNamedInAWarning) {
    for (const std::string& bytes : {std::string(), navFile({kVor, kOuter}), std::string("not a navaid file\n")}) {
        state.warnings.clear();
        read(bytes);
        ASSERT_EQ(state.warnings.size(), 1u) << bytes;
        EXPECT_EQ(state.warnings[0], (dir / "earth_nav.ori").string() +
                                         ": no localizer line (row code 4 or 5) in this copy of X-Plane's navaid file, so no "
                                         "marker beacons or ILS positions could be taken from it");
    }
}

TEST_F(ReaderTest, WordsThatDoNotConvertGiveZero) {
    read(navFile({kLoc,
                  "7  50.4  014.56  300  0  0  abc  ----  ABCD 25L OM",     // flags
                  "7  50.4  014.56  300.5  0  0  1.0  ----  ABCD 25L OM",   // elev
                  "7  50,4  014.56  300  0  0  1.0  ----  ABCD 25L OM",     // lat
                  "8 ", "8", ""}));  // "8" alone does not begin with "8 "
    EXPECT_EQ(navxpRecords(), (std::vector<NavRecord>{
                                  {7, 50.4, 14.56, 300, 0, 0, 0.0, "----", "ABCD 25L OM"},
                                  {7, 50.4, 14.56, 0, 0, 0, 1.0, "----", "ABCD 25L OM"},
                                  {7, 0.0, 14.56, 300, 0, 0, 1.0, "----", "ABCD 25L OM"},
                                  {8, 0.0, 0.0, 0, 0, 0, 0.0, "", ""},
                              }));
    read(navFile({kLoc, "4  50.1  x  300 10950  18  1,5 IABC ABCD 25L ILS-cat-I", "6 a"}));
    EXPECT_EQ(positions(state.iloc).back(), (Position{"ABCD25L", 50.1, 0.0, 0.0, "IABC", 0, 300}));
    EXPECT_EQ(positions(state.igs).back(), (Position{"", 0.0, 0.0, 0.0, ""}));
}

TEST_F(ReaderTest, MarkerNameIsWords9To26CutTo40) {
    std::string many = "7 1 2 3 4 5 6 ----";
    for (int n = 9; n <= 30; ++n) many += " " + std::string(1, static_cast<char>('a' + n - 9));
    read(navFile({kLoc, many, "8 1 2 3 4 5 6 LONGIDENT " + std::string(45, 'N') + " x"}));
    const std::vector<NavRecord> records = navxpRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "a b c d e f g h i j k l m n o p q r");  // words 9 to 26
    EXPECT_EQ(records[1].name, std::string(40, 'N'));
    EXPECT_EQ(records[1].id, "LONGIDEN");
}

TEST_F(ReaderTest, MarkerNameIsTrimmedOfControlCharacters) {
    read(navFile({kLoc, "7 1 2 3 4 5 6 ---- \tABCD 25L\tOM\x01"}));
    EXPECT_EQ(navxpRecords().at(0).name, "ABCD 25L\tOM");
}

TEST_F(ReaderTest, TabJoinsTwoWordsIntoOne) {
    read(navFile({kLoc, "4  50.1  14.26  300 10950  18  245.12 IABC ABCD\t25L ILS-cat-I"}));
    EXPECT_EQ(positions(state.iloc).back().id, "ABCD\t25LILS-cat");  // cut to 15
}

TEST_F(ReaderTest, WordsComeFromTheFirst255Characters) {
    // The runway word begins beyond the 255th character of the line as read.
    const std::string pad(240, ' ');
    read(navFile({kLoc, "4 50.1 14.26 300 10950 18 245.12 IABC ABCD" + pad + "25L ILS-cat-I"}));
    EXPECT_EQ(positions(state.iloc).back().id, "ABCD");
    // A marker is read from its collapsed line, so the same blanks cost nothing.
    read(navFile({kLoc, "7 50.1 14.26 300 0 0 245.12 ---- ABCD" + pad + "25L OM"}));
    EXPECT_EQ(navxpRecords().at(0).name, "ABCD 25L OM");
    // A marker line longer than 255 characters after collapsing loses its end.
    read(navFile({kLoc, "7 50.1 14.26 300 0 0 245.12 ---- " + std::string(230, 'A') + " 25L OM"}));
    EXPECT_EQ(navxpRecords().at(0).name, std::string(40, 'A'));
}

TEST_F(ReaderTest, LookupKeysAreCutTo15) {
    read(navFile({kLoc, "6 50.1 14.26 300 10950 10 300245.12 IABC ABCDEFGHIJKL 25LXY GS"}));
    EXPECT_EQ(positions(state.igs).back().id, "ABCDEFGHIJKL25L");
}

TEST_F(ReaderTest, EmptiesNavxpButAppendsToTheLookupTables) {
    read(navFile({kLoc, kGs, kIlsDme, kOuter}));
    read(navFile({kLoc, kGs, kIlsDme, kOuter}));
    EXPECT_EQ(markers(), 1);
    EXPECT_EQ(state.iloc.recordCount(), 2);
    EXPECT_EQ(state.igs.recordCount(), 2);
    EXPECT_EQ(state.idme.recordCount(), 2);
}

// A row with a position or a figure outside its range is passed over and counted in a
// warning naming the file: the written file would carry the number as it is.
TEST_F(ReaderTest, RowsWithANumberOutsideItsRangeArePassedOverAndCounted) {
    read(navFile({"3  50.00000000  1e23    300 11390 130   -3.5 OKL  PRAHA VOR-DME", kLoc,
                  "7  1e300  014.56000000    300     0   0     245.120 ---- ABCD 25L OM",
                  "5  50.15000000  014.31000000    310 10990  18     1e24 IXYZ ABCD 25L LDA",
                  "6  50.20000000  -180.5    302 10950  10  300245.120 IABC ABCD 25L GS", kIlsDme, kEnd}));
    EXPECT_EQ(markers(), 0);
    EXPECT_EQ(positions(state.iloc), (std::vector<Position>{{"ABCD25L", 50.1, 14.26, 245.12, "IABC", 0, 300}}));
    EXPECT_EQ(state.igs.recordCount(), 0);
    EXPECT_EQ(state.idme.recordCount(), 1);
    EXPECT_FALSE(state.oldVors.nearest("OKL", 50.0, 14.0));
    EXPECT_EQ(state.warnings, std::vector<std::string>{state.originalNavaidFile() +
                                                       ": 4 rows were passed over, with a number outside its range or a control character"});
    // The largest figures of a file of X-Plane 11 or 12 stay: a localizer's course x 360 + its
    // bearing, a glideslope's angle x 100 000 + its bearing.
    state.warnings.clear();
    read(navFile({"4  50.10000000  014.26000000    300 10950  18  129599.000 IABC ABCD 25L ILS-cat-I",
                  "6  50.20000000  014.36000000    302 10950  10  300245.120 IABC ABCD 25L GS", kEnd}));
    EXPECT_EQ(state.warnings, std::vector<std::string>{});
}

TEST_F(ReaderTest, OddInputDoesNotBreakTheReading) {
    std::string binary = kLoc + "\n";
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37) % 256);
    binary += "\n" + kOuter + "\n99\n";
    const std::vector<std::string> inputs = {
        "",
        "\n",
        "\r",
        "4 ",
        binary,
        kLoc + "\n" + std::string(3 << 20, 'x') + "\n" + kOuter + "\n99",
        kLoc + "\n" + "7" + std::string(3 << 20, ' ') + "x\n99",
        std::string(1 << 20, '\n'),
    };
    for (const std::string& input : inputs) {
        EXPECT_NO_THROW(read(input)) << input.size();
    }
    read(binary);
    EXPECT_EQ(markers(), 1);
}

// One file of X-Plane 11.50 read by both rules. The classic rules take the localizer's figure
// as it stands, the DME whose word 11 is "DME-ILS" and the marker into navxp; the newer rules
// read the columns of 1150 (the course x 360 + the bearing; the DME that names no runway takes
// its localizer's), carry the marker over and let a tab separate words.
TEST_F(ReaderTest, TheRulesOfEachRunReadOneFile) {
    const std::string file =
        "I\n1150 Version - data cycle 1310\n"
        "3  50.00000000  014.00000000    300 11390 130   -3.5 OKL  ENRT LK PRAHA VOR-DME\n"
        "4  50.10000000  014.26000000    300 10950  18  88445.500 IABC ABCD LK 25L ILS-cat-I\n"
        "6  50.20000000  014.36000000    302 10950  10  300245.120 IABC ABCD LK 25L GS\n"
        "7  50.40000000  014.56000000    300     0   0     245.120 IABC ABCD LK 25L OM\n"
        "12  50.30000000  014.46000000    304 10950  18  0.200 IABC ABCD LK DME-ILS\n"
        "12  50.30000000\t014.46000000    304 10950  18  0.300 IABC ABCD LK 25L DME-ILS\n"
        "99\n";
    writeOriginal(file);
    const OldNavaidFindings found = readOldNavaidFile(state, OldNavaidRules::ByVersion);
    EXPECT_EQ(positions(state.iloc), (std::vector<Position>{{"ABCD25L", 50.1, 14.26, 245.5, "IABC", 0, 300}}));
    EXPECT_EQ(positions(state.igs), (std::vector<Position>{{"ABCD25L", 50.2, 14.36, 0, "IABC", 0, 302}}));
    EXPECT_EQ(positions(state.idme), (std::vector<Position>{{"ABCD25L", 50.3, 14.46, 0, "IABC", 0.3, 304},
                                                            {"ABCD25L", 50.3, 14.46, 0, "IABC", 0.2, 304}}));
    EXPECT_EQ(markers(), 0);
    ASSERT_EQ(found.carried.size(), 1u);
    EXPECT_EQ(found.carried[0].text, "7  50.40000000  014.56000000    300     0   0     245.120 IABC ABCD LK 25L OM");
    ASSERT_NE(found.magneticCourses.find("ABCD 25L", "IABC"), nullptr);
    EXPECT_EQ(*found.magneticCourses.find("ABCD 25L", "IABC"), 245);
    EXPECT_EQ(found.localizerIdents.at("ABCD 25L"), "IABC");
    EXPECT_EQ(state.oldVors.nearest("OKL", 50.0, 14.0), -3.5);
    EXPECT_TRUE(state.warnings.empty());

    state.iloc.close();
    state.igs.close();
    state.idme.close();
    readExistingNavaids(state);
    EXPECT_EQ(positions(state.iloc), (std::vector<Position>{{"ABCDLK", 50.1, 14.26, 88445.5, "IABC", 0, 300}}));
    EXPECT_EQ(positions(state.idme), (std::vector<Position>{{"ABCDLK", 50.3, 14.46, 0, "IABC", 0.2, 304}}));
    EXPECT_EQ(navxpRecords(), (std::vector<NavRecord>{{7, 50.4, 14.56, 300, 0, 0, 245.12, "IABC", "ABCD LK 25L OM"}}));
    EXPECT_EQ(state.oldVors.nearest("OKL", 50.0, 14.0), -3.5);
}

TEST_F(ReaderTest, MissingFileIsAnInputOutputErrorAfterNavxpWasEmptied) {
    state.navxp.add(Navaid{NavaidKind::Vor, Station{0, 0, 0, 0, "OKL"}, "PRAHA", std::nullopt, 0.0});
    try {
        readExistingNavaids(state);
        FAIL() << "no error";
    } catch (const kolmar::Error& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_EQ(state.navxp.size(), 0u);
}

TEST_F(ReaderTest, MissingFolderIsAnInputOutputError) {
    state.DataDir = (dir / "missing").string();
    EXPECT_EQ(kolmar::test::errorOf([&] { readExistingNavaids(state); }), "Invalid filename");
}

TEST_F(ReaderTest, UnreadableFileIsAnInputOutputError) {
    writeOriginal(navFile({kLoc, kOuter}));
    std::filesystem::permissions(dir / "earth_nav.ori", std::filesystem::perms::none);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    kolmar::test::AsNobody nobody;
    try {
        readExistingNavaids(state);
        FAIL() << "no error";
    } catch (const kolmar::Error& e) {
        EXPECT_STREQ(e.what(), "File access denied");
    }
}

}  // namespace
}  // namespace kolmar::classic
