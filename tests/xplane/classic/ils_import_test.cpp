// SPDX-License-Identifier: GPL-3.0-or-later
// The ILS import: localizer, glideslope and ILS-DME records of navxp for every ILS of the
// database, at the positions of the existing navaid file where it has them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navdata/ils_import.h"
#include "xplane/classic/navaids_fixture.h"

namespace kolmar::classic {
namespace {

using navdata::Navaid;
using navdata::NavaidKind;
using navdata::Station;
using navdata::importIls;

// An ILS of runway LKPR 24 on 109.10 MHz (10910), heading 243.7, glideslope 3 degrees.
IlsRow ils(std::optional<std::int64_t> category, bool hasDme) {
    return IlsRow{"LKPR", "24", 243.7, bcd(1091000), category, "PR", hasDme, 3.0, 50.1, 14.26, 1156};
}

// A record of that ILS at the database's position.
NavRecord ilsRecord(std::optional<std::int32_t> typ, std::optional<std::int32_t> dist,
                    std::optional<double> flags, std::string name, double lat = 50.1, double lon = 14.26) {
    return NavRecord{typ, lat, lon, 1156, 10910, dist, flags, "PR", std::move(name)};
}

const NavRecord kGlideslope = ilsRecord(6, 20, 243.7 + 300000.0, "LKPR 24 GS");
const NavRecord kIlsDme = ilsRecord(12, 18, 0.0, "LKPR 24 DME-ILS");

class IlsImportTest : public NavaidsTest {
protected:
    IlsImportTest() {
        state.iloc.open();
        state.igs.open();
        state.idme.open();
    }
    std::vector<NavRecord> import(const std::vector<IlsRow>& rows) {
        state.navxp.clear();
        putIls(rows);
        importIls(state);
        return navxpRecords();
    }
};

TEST_F(IlsImportTest, RecordsByCategoryAndDme) {
    struct Case {
        std::optional<std::int64_t> category;
        bool hasDme;
        std::vector<NavRecord> expected;
    };
    const std::vector<Case> cases = {
        {0, false, {ilsRecord(5, 27, 243.7, "LKPR 24 LOC")}},
        {0, true, {ilsRecord(5, 27, 243.7, "LKPR 24 LOC"), kIlsDme}},
        {1, false, {ilsRecord(4, 27, 243.7, "LKPR 24 ILS-cat-I"), kGlideslope}},
        {2, true, {ilsRecord(4, 27, 243.7, "LKPR 24 ILS-cat-II"), kGlideslope, kIlsDme}},
        {3, false, {ilsRecord(4, 27, 243.7, "LKPR 24 ILS-cat-III"), kGlideslope}},
        {4, true, {ilsRecord(std::nullopt, std::nullopt, 243.7, "LKPR 24 "), kGlideslope, kIlsDme}},
        {std::nullopt, false, {ilsRecord(5, 27, 243.7, "LKPR 24 LOC")}},  // NULL reads as 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(import({ils(c.category, c.hasDme)}), c.expected)
            << "Category " << c.category.value_or(-1) << " HasDme " << c.hasDme;
}

TEST_F(IlsImportTest, GlideslopeFlagsAreHeadingPlus1000TimesTheFigure) {
    struct Case {
        std::optional<double> gsAngle;
        double heading;
        double flags;
    };
    const std::vector<Case> cases = {
        {3.0, 243.7, 243.7 + 300000.0},
        {3.125, 0.0, 312000.0},    // 312.5 goes to the even 312
        {3.375, 0.0, 338000.0},    // 337.5 goes to the even 338
        {3.3, 220.014, 220.014 + 330000.0},
        {2.999, 10.0, 300010.0},   // 299.9 rounds up
    };
    for (const Case& c : cases) {
        IlsRow row = ils(1, false);
        row.gsAngle = c.gsAngle;
        row.trueHeading = c.heading;
        const std::vector<NavRecord> records = import({row});
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[1].flags, c.flags) << "GsAngle " << c.gsAngle.value_or(-1);
    }
}

// A glideslope of 0 degrees would lie on the ground: an ILS of category I to III without a
// glide angle has none; its localizer and DME stay.
TEST_F(IlsImportTest, NoGlideslopeWithoutAGlideAngle) {
    struct Case {
        std::int64_t category;
        std::optional<double> gsAngle;
        std::vector<NavRecord> expected;
    };
    const NavRecord localizer = ilsRecord(4, 27, 243.7, "LKPR 24 ILS-cat-I");
    const std::vector<Case> cases = {
        {1, std::nullopt, {localizer, kIlsDme}},
        {1, 0.0, {localizer, kIlsDme}},
        {2, std::nullopt, {ilsRecord(4, 27, 243.7, "LKPR 24 ILS-cat-II"), kIlsDme}},
        {3, 0.0, {ilsRecord(4, 27, 243.7, "LKPR 24 ILS-cat-III"), kIlsDme}},
        {1, 0.001, {localizer, ilsRecord(6, 20, 243.7, "LKPR 24 GS"), kIlsDme}},  // an angle, if a tiny one
        // Categories beyond III are no ILS the database describes: as before, a glideslope.
        {4, std::nullopt, {ilsRecord(std::nullopt, std::nullopt, 243.7, "LKPR 24 "), ilsRecord(6, 20, 243.7, "LKPR 24 GS"), kIlsDme}},
    };
    for (const Case& c : cases) {
        IlsRow row = ils(c.category, true);
        row.gsAngle = c.gsAngle;
        EXPECT_EQ(import({row}), c.expected) << "Category " << c.category << " GsAngle " << c.gsAngle.value_or(-1);
    }
}

// A record of that ILS at a position of the existing file, with that row's elevation.
NavRecord fileRecord(std::int32_t typ, std::int32_t dist, double flags, std::string name, double lat, double lon,
                     std::int32_t elev) {
    NavRecord record = ilsRecord(typ, dist, flags, std::move(name), lat, lon);
    record.elev = elev;
    return record;
}

// Each part of the ILS found in the existing file takes the position and the elevation of its
// row there (the glideslope's lies 16 ft below the ILS's): a glideslope at its own place but
// at another elevation would put the glide path above or below the runway.
TEST_F(IlsImportTest, PositionsAndElevationsOfTheExistingFileWin) {
    addPosition(state.iloc, {"LKPR24", 50.10029400, 14.22115800, 244.947, "", 0, 1156});
    addPosition(state.igs, {"LKPR24", 50.11556100, 14.26809700, 0, "", 0, 1140});
    addPosition(state.idme, {"LKPR24", 50.11556400, 14.26809200, 0, "", 0, 1175});
    EXPECT_EQ(import({ils(3, true)}),
              (std::vector<NavRecord>{
                  fileRecord(4, 27, 244.947, "LKPR 24 ILS-cat-III", 50.10029400, 14.22115800, 1156),
                  fileRecord(6, 20, 243.7 + 300000.0, "LKPR 24 GS", 50.11556100, 14.26809700, 1140),  // database heading
                  fileRecord(12, 18, 0.0, "LKPR 24 DME-ILS", 50.11556400, 14.26809200, 1175),
              }));
}

// Where the existing file has two localizers for one runway end (an ILS and an LDA, say),
// each ILS takes the records of its own ident; without one of its ident, none of the two.
TEST_F(IlsImportTest, RecordsOfTheIlsIdentWinOverOthersOfTheRunway) {
    addPosition(state.iloc, {"LKPR24", 1, 1, 101, "ILDA"});
    addPosition(state.iloc, {"LKPR24", 2, 2, 102, "PR"});
    addPosition(state.igs, {"LKPR24", 3, 3, 0, "ILDA"});
    addPosition(state.igs, {"LKPR24", 4, 4, 0, "PR"});
    addPosition(state.idme, {"LKPR24", 5, 5, 0, "PR", 0.25});
    addPosition(state.idme, {"LKPR24", 6, 6, 0, "ILDA", 0.5});
    IlsRow lda = ils(1, true);
    lda.ident = "ILDA";
    IlsRow other = ils(1, true);
    other.ident = "IOTH";
    putIls({ils(1, true), lda, other});
    importIls(state);
    const std::vector<NavRecord> records = navxpRecords();
    ASSERT_EQ(records.size(), 9u);
    // The latitudes of the localizer, glideslope and DME of the ILS that begins at `first`.
    auto lats = [&records](std::size_t first) {
        return std::vector<double>{*records[first].lat, *records[first + 1].lat, *records[first + 2].lat};
    };
    EXPECT_EQ(lats(0), (std::vector<double>{2, 4, 5}));
    EXPECT_EQ(records[0].flags, 102.0);
    EXPECT_EQ(lats(3), (std::vector<double>{1, 3, 6}));
    EXPECT_EQ(records[3].flags, 101.0);
    // No record of IOTH, two of the runway in each table: the database's values.
    EXPECT_EQ(lats(6), (std::vector<double>{50.1, 50.1, 50.1}));
    EXPECT_EQ(records[6].flags, 243.7);
    EXPECT_EQ(records[8].flags, 0.0);
}

// The bias of an ILS DME (word 7 of the file's DME-ILS row) goes with its position.
TEST_F(IlsImportTest, IlsDmeTakesTheBiasOfTheFilesDme) {
    addPosition(state.idme, {"LKPR24", 50.2, 14.3, 0, "IXX", 0.2, 1175});
    const std::vector<NavRecord> records = import({ils(0, true)});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], fileRecord(12, 18, 0.2, "LKPR 24 DME-ILS", 50.2, 14.3, 1175));
    state.idme.close();
    state.idme.open();
    EXPECT_EQ(import({ils(0, true)}).at(1), kIlsDme);  // from the database: no bias
}

TEST_F(IlsImportTest, EachTableIsLookedUpOnItsOwn) {
    addPosition(state.iloc, {"LKPR24", 50.5, 14.5, 244.947, "", 0, 1160});
    EXPECT_EQ(import({ils(2, true)}),
              (std::vector<NavRecord>{fileRecord(4, 27, 244.947, "LKPR 24 ILS-cat-II", 50.5, 14.5, 1160),
                                      kGlideslope, kIlsDme}));
}

TEST_F(IlsImportTest, KeysMatchExactly) {
    for (const char* id : {"lkpr24", "LKPR24 ", "LKPR 24", "LKPR2", "LKPR240"}) {
        state.iloc.close();
        state.igs.close();
        state.iloc.open();
        state.igs.open();
        addPosition(state.iloc, {id, 1, 2, 3});
        addPosition(state.igs, {id, 1, 2});
        EXPECT_EQ(import({ils(1, false)}),
                  (std::vector<NavRecord>{ilsRecord(4, 27, 243.7, "LKPR 24 ILS-cat-I"), kGlideslope}))
            << id;
    }
}

// Without a record of the ILS's ident, the runway key alone finds a record only when it is the
// table's one record of that runway: of two or more, none is known to be the ILS's, and the
// database's values stay. The same for each of the three tables.
TEST_F(IlsImportTest, TheRunwayAloneFindsOnlyTheRunwaysOneRecord) {
    struct Case {
        const char* name;
        std::vector<Position> records;  // put into iloc, igs and idme alike
        double lat;                     // of each record made
    };
    const std::vector<Case> cases = {
        {"one record of another ident", {{"LKPR24", 1, 1, 0, "ILDA"}, {"LKPR06", 2, 2, 0, "PR"}}, 1},
        {"two records of other idents", {{"LKPR24", 1, 1, 0, "ILDA"}, {"LKPR24", 2, 2, 0, "ISDF"}}, 50.1},
        {"two records, the second of its ident", {{"LKPR24", 1, 1, 0, "ILDA"}, {"LKPR24", 2, 2, 0, "PR"}}, 2},
        {"its ident twice: the first", {{"LKPR24", 1, 1, 0, "PR"}, {"LKPR24", 2, 2, 0, "PR"}}, 1},
        {"only records of other runways", {{"LKPR06", 1, 1, 0, "PR"}, {"XXXX24", 2, 2, 0, "PR"}}, 50.1},
    };
    for (const Case& c : cases) {
        for (WorkTable* table : {&state.iloc, &state.igs, &state.idme}) {
            table->close();
            for (const Position& record : c.records) addPosition(*table, record);
        }
        const std::vector<NavRecord> records = import({ils(1, true)});
        ASSERT_EQ(records.size(), 3u) << c.name;
        for (const NavRecord& record : records) EXPECT_EQ(record.lat, c.lat) << c.name << ": " << *record.name;
    }
}

// The lookups read the tables and leave each on the record it stood on.
TEST_F(IlsImportTest, LookingUpMovesNoTable) {
    addPosition(state.igs, {"LKPR24", 3, 3});
    addPosition(state.igs, {"LKPR30", 4, 4});
    state.igs.first();
    addPosition(state.idme, {"LKPR24", 5, 5});
    addPosition(state.idme, {"LKPR30", 6, 6});
    IlsRow other = ils(1, true);
    other.runway = "06";
    import({ils(1, true), other});
    EXPECT_EQ(state.igs.asText("id"), "LKPR24");
    EXPECT_EQ(state.idme.asText("id"), "LKPR30");
}

TEST_F(IlsImportTest, AppendsToNavxpAndShowsTheGauge) {
    state.navxp.add(Navaid{NavaidKind::Vor, Station{}, "PRAHA VOR-DME", std::nullopt, 0.0});
    putIls({ils(0, false), ils(1, true), ils(2, false)});
    importIls(state);
    EXPECT_EQ(state.navxp.size(), 1 + 1 + 3 + 2);
    EXPECT_EQ(navxpRecords().front().name, "PRAHA VOR-DME VOR");
    EXPECT_EQ(progress.calls, progressCalls(kIlsCaption, 3));
    EXPECT_EQ(progress.calls.front(), "show P\xF8" "enos ILS 3");
}

TEST_F(IlsImportTest, StartsFromTheFirstRow) {
    putIls({ils(0, false), ils(0, false)});
    state.db.ilsq.next();
    importIls(state);
    EXPECT_EQ(state.navxp.size(), 2);
}

TEST_F(IlsImportTest, EmptyQueryAddsNothing) {
    putIls({});
    importIls(state);
    EXPECT_EQ(state.navxp.size(), 0);
    EXPECT_EQ(progress.calls, progressCalls(kIlsCaption, 0));
}

}  // namespace
}  // namespace kolmar::classic
