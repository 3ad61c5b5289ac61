// SPDX-License-Identifier: GPL-3.0-or-later
// The working tables: layouts, unset fields, cutting of texts, walking, sorting, locating.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "navdata/work_table.h"
#include "platform/collation.h"
#include "platform/error.h"
#include "support/test_support.h"

namespace kolmar::navdata {
namespace {

const platform::TextCollator& collator() {
    static const platform::TextCollator c("en_US");
    return c;
}

// The values of one field, walking the table from its first record.
std::vector<std::string> texts(WorkTable& t, const char* field) {
    std::vector<std::string> out;
    for (t.first(); !t.eof(); t.next()) out.push_back(t.asText(field));
    return out;
}

void addNavaid(WorkTable& t, int typ, const std::string& name) {
    t.append();
    t.setInteger("typ", typ);
    t.setText("name", name);
}

void addId(WorkTable& t, const std::string& id) {
    t.append();
    t.setText("id", id);
}

TEST(WorkTableLayout, FieldsOfEveryTable) {
    struct Layout {
        WorkTable table;
        const char* name;
        std::vector<FieldDef> fields;
    };
    using K = FieldKind;
    Layout layouts[] = {
        {makeNavxpTable(),
         "navxp",
         {{"typ", K::Integer}, {"lat", K::Double}, {"lon", K::Double}, {"elev", K::Integer}, {"freq", K::Integer},
          {"dist", K::Integer}, {"flags", K::Double}, {"id", K::Text, 8}, {"name", K::Text, 40}}},
        {makeIlocTable(), "iloc", {{"id", K::Text, 15}, {"lat", K::Double}, {"lon", K::Double}, {"hdg", K::Double}}},
        {makeIgsTable(), "igs", {{"id", K::Text, 15}, {"lat", K::Double}, {"lon", K::Double}}},
        {makeIdmeTable(), "idme", {{"id", K::Text, 15}, {"lat", K::Double}, {"lon", K::Double}}},
        {makeAirMTable(),
         "air_m",
         {{"key", K::Text, 6}, {"key1", K::Text, 5}, {"av", K::Text, 30}, {"level", K::Integer}, {"group", K::Integer}}},
    };
    for (Layout& l : layouts) {
        WorkTable& t = l.table;
        EXPECT_EQ(t.name(), l.name);
        t.open();
        t.append();
        for (std::size_t i = 0; i < l.fields.size(); ++i) {
            const FieldDef& f = l.fields[i];
            SCOPED_TRACE(std::string(l.name) + "." + f.name);
            ASSERT_EQ(t.fieldIndex(f.name), static_cast<int>(i));
            switch (f.kind) {
            case K::Integer:
                t.setInteger(f.name, -2147483647 - 1);
                EXPECT_EQ(t.asInteger(f.name), -2147483647 - 1);
                break;
            case K::Double:
                t.setDouble(f.name, -0.1);
                EXPECT_EQ(t.asDouble(f.name), -0.1);
                break;
            case K::Text:
                t.setText(f.name, std::string(200, 'x'));
                EXPECT_EQ(t.asText(f.name).size(), static_cast<std::size_t>(f.width));
                break;
            }
        }
        EXPECT_EQ(kolmar::test::errorOf([&] { t.fieldIndex("nosuch"); }),
                  "Field 'nosuch' not found in table " + t.name());
    }
}

TEST(WorkTableFields, UnsetFieldsReadEmpty) {
    WorkTable t = makeNavxpTable();
    t.open();
    t.append();
    t.setInteger("typ", 3);
    EXPECT_EQ(t.asInteger("dist"), 0);
    EXPECT_EQ(t.asDouble("lat"), 0.0);
    EXPECT_EQ(t.asText("name"), "");
    EXPECT_FALSE(t.isSet(t.fieldIndex("dist")));
    EXPECT_TRUE(t.isSet(t.fieldIndex("typ")));
}

TEST(WorkTableFields, NumbersReadAcrossKinds) {
    WorkTable t = makeNavxpTable();
    t.open();
    t.append();
    t.setInteger("elev", -12);
    EXPECT_EQ(t.asDouble("elev"), -12.0);
    const std::pair<double, std::int32_t> cases[] = {{2.5, 2}, {3.5, 4}, {-0.5, 0}, {243.7, 244}};
    for (const auto& [value, expected] : cases) {
        t.setDouble("flags", value);
        EXPECT_EQ(t.asInteger("flags"), expected) << value;
    }
    t.setDouble("flags", 3e9);
    EXPECT_EQ(kolmar::test::errorOf([&] { t.asInteger("flags"); }),
              "Field 'flags' of table navxp does not hold an integer value");
    EXPECT_EQ(kolmar::test::errorOf([&] { t.asText("typ"); }), "Field 'typ' of table navxp is not a text field");
    EXPECT_EQ(kolmar::test::errorOf([&] { t.setText("typ", "3"); }), "Field 'typ' of table navxp is not a text field");
}

TEST(WorkTableFields, TextsAreCutToTheirWidthKeepingBlanks) {
    WorkTable t = makeNavxpTable();
    t.open();
    t.append();
    t.setText("id", "ABCDEFGHIJ");
    t.setText("name", "  PRAHA  ");
    EXPECT_EQ(t.asText("id"), "ABCDEFGH");
    EXPECT_EQ(t.asText("name"), "  PRAHA  ");
    t.setText("id", "");
    EXPECT_EQ(t.asText("id"), "");
    EXPECT_TRUE(t.isSet(t.fieldIndex("id")));
    // A text moved in is cut the same way.
    const int id = t.fieldIndex("id");
    t.takeText(id, std::string("KLMNOPQRST"));
    EXPECT_EQ(t.asText(id), "KLMNOPQR");
    t.takeText(id, std::string("KLM "));
    EXPECT_EQ(t.asText(id), "KLM ");
    EXPECT_THROW(t.takeText(t.fieldIndex("typ"), std::string("1")), Error) << "not a text field";
}

TEST(WorkTableFields, NamesIgnoreLetterCaseAndUnknownNamesAreNamed) {
    WorkTable t = makeNavxpTable();
    EXPECT_EQ(t.fieldIndex("TYP"), t.fieldIndex("typ"));
    EXPECT_EQ(t.fieldIndex("Name"), 8);
    try {
        t.fieldIndex("freqx");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("freqx"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("navxp"), std::string::npos) << e.what();
    }
}

TEST(WorkTableLifecycle, OpenCloseAppendWalk) {
    WorkTable t = makeIgsTable();
    EXPECT_FALSE(t.active());
    EXPECT_EQ(kolmar::test::errorOf([&] { t.append(); }), "Cannot add a record to table igs: the table is not open");
    t.open();
    EXPECT_TRUE(t.active());
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recordCount(), 0);
    addId(t, "LKPR24");
    addId(t, "LKPR06");
    EXPECT_EQ(t.asText("id"), "LKPR06") << "the new record is the current one";
    EXPECT_FALSE(t.eof());
    t.open();  // already open: nothing changes
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(texts(t, "id"), (std::vector<std::string>{"LKPR24", "LKPR06"}));
    EXPECT_TRUE(t.eof());
    t.next();  // past the end stays there
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.asText("id"), "");
    t.close();
    EXPECT_FALSE(t.active());
    EXPECT_EQ(t.recordCount(), 0);
    t.open();
    EXPECT_EQ(t.recordCount(), 0) << "a closed table opens empty";
}

TEST(WorkTableSort, RowCodeNumericallyThenNameIgnoringCase) {
    WorkTable t = makeNavxpTable();
    t.open();
    addNavaid(t, 12, "ALPHA DME");
    addNavaid(t, 3, "praha VOR-DME");
    addNavaid(t, 2, "ZULU");
    addNavaid(t, 3, "PRAHA VOR-DME");
    addNavaid(t, 3, "BRNO VOR");
    addNavaid(t, 2, "ALPHA");
    t.sort("typ;name", collator());
    EXPECT_EQ(texts(t, "name"), (std::vector<std::string>{"ALPHA", "ZULU", "BRNO VOR", "praha VOR-DME",
                                                          "PRAHA VOR-DME", "ALPHA DME"}));
}

TEST(WorkTableSort, UnsetBeforeSetAndEmptyText) {
    WorkTable t = makeNavxpTable();
    t.open();
    addNavaid(t, 3, "");  // set to the empty text
    t.append();           // nothing set at all
    t.append();  // name unset
    t.setInteger("typ", 3);
    addNavaid(t, -1, "A");
    t.sort("typ;name", collator());
    std::vector<std::string> order;
    for (t.first(); !t.eof(); t.next())
        order.push_back(std::to_string(t.asInteger("typ")) + (t.isSet(t.fieldIndex("name")) ? "/set" : "/unset"));
    EXPECT_EQ(order, (std::vector<std::string>{"0/unset", "-1/set", "3/unset", "3/set"}));
}

TEST(WorkTableSort, DoublesByValue) {
    WorkTable t = makeIgsTable();
    t.open();
    const double values[] = {1.5, -0.0, -1e300, std::numeric_limits<double>::infinity(), 0.0, -2.5, 1e-300};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        t.append();
        t.setText("id", std::to_string(i));
        t.setDouble("lat", values[i]);
    }
    t.sort("lat", collator());
    // -0 and 0 are equal and keep their order of adding.
    EXPECT_EQ(texts(t, "id"), (std::vector<std::string>{"2", "5", "1", "4", "6", "0", "3"}));
}

TEST(WorkTableSort, TwoTextFieldsAndIdThenTyp) {
    WorkTable air = makeAirMTable();
    air.open();
    const char* rows[][3] = {{"B", "2", "r1"}, {"a", "2", "r2"}, {"A", "1", "r3"}, {"b", "1", "r4"}, {"A", "1", "r5"}};
    for (const auto& r : rows) {
        air.append();
        air.setText("key", r[0]);
        air.setText("key1", r[1]);
        air.setText("av", r[2]);
    }
    air.sort(" key ; KEY1 ", collator());
    EXPECT_EQ(texts(air, "av"), (std::vector<std::string>{"r3", "r5", "r2", "r4", "r1"}));

    WorkTable nav = makeNavxpTable();
    nav.open();
    const std::pair<const char*, int> navaids[] = {{"OKL", 12}, {"OKL", 3}, {"ABC", 2}};
    for (const auto& [id, typ] : navaids) {
        nav.append();
        nav.setText("id", id);
        nav.setInteger("typ", typ);
        nav.setText("name", std::string(id) + std::to_string(typ));
    }
    nav.sort("id;typ", collator());
    EXPECT_EQ(texts(nav, "name"), (std::vector<std::string>{"ABC2", "OKL3", "OKL12"}));
}

TEST(WorkTableSort, KeepsTheCurrentRecordAndLaterRecordsGoToTheEnd) {
    WorkTable t = makeNavxpTable();
    t.open();
    addNavaid(t, 3, "C");
    addNavaid(t, 3, "A");
    addNavaid(t, 3, "B");
    t.first();
    t.next();  // on "A"
    t.sort("typ;name", collator());
    EXPECT_EQ(t.asText("name"), "A");
    t.next();
    EXPECT_EQ(t.asText("name"), "B");
    addNavaid(t, 2, "AA");
    EXPECT_EQ(texts(t, "name"), (std::vector<std::string>{"A", "B", "C", "AA"}));
    t.sort("typ;name");  // the user's collator
    EXPECT_EQ(texts(t, "name"), (std::vector<std::string>{"AA", "A", "B", "C"}));
}

TEST(WorkTableSort, EmptyOrClosedTableAndUnknownField) {
    WorkTable t = makeNavxpTable();
    EXPECT_NO_THROW(t.sort("typ;name", collator()));
    t.open();
    EXPECT_NO_THROW(t.sort("typ;name", collator()));
    EXPECT_TRUE(t.eof());
    try {
        t.sort("typ;nmae", collator());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("nmae"), std::string::npos) << e.what();
    }
}

// A table large enough to be sorted in two halves side by side gives the order of one sort:
// by row code, then name by the collation, ties in the order added; a name beyond ASCII in the
// second half only has both halves take full collation keys. The current record stays.
TEST(WorkTableSort, ManyRecordsSortAsOne) {
    const std::vector<std::string> names = {"co-op", "Coop", "COOP", "zebra", "arger", "", "cop", "ARGER"};
    for (const bool beyondAscii : {false, true}) {
        WorkTable t = makeNavxpTable();
        t.open();
        struct Added {
            int typ;
            std::string name;
        };
        std::vector<Added> added;
        const int count = 50000;
        for (int i = 0; i < count; ++i) {
            Added a{(i * 7) % 5, names[static_cast<std::size_t>(i * 13) % names.size()] + std::to_string(i % 3)};
            if (beyondAscii && i == count - 5) a.name = "\xC4rger0";
            t.append();
            t.setInteger("typ", a.typ);
            t.setText("name", a.name);
            added.push_back(a);
        }
        std::vector<std::size_t> expected(added.size());
        for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
        std::vector<std::string> keys;
        for (const Added& a : added) keys.push_back(collator().sortKeyAnsi(a.name));
        std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
            if (added[a].typ != added[b].typ) return added[a].typ < added[b].typ;
            return keys[a] < keys[b];
        });
        t.first();
        for (int i = 0; i < count - 5; ++i) t.next();  // on the record added last but four
        t.sort("typ;name", collator());
        EXPECT_EQ(t.asText("name"), added[count - 5].name);
        std::vector<std::string> sorted, wanted;
        for (t.first(); !t.eof(); t.next()) sorted.push_back(std::to_string(t.asInteger("typ")) + t.asText("name"));
        for (std::size_t i : expected) wanted.push_back(std::to_string(added[i].typ) + added[i].name);
        EXPECT_EQ(sorted, wanted) << (beyondAscii ? "with" : "without") << " a text beyond ASCII";
    }
}

// Names of ASCII alone take short ASCII keys; names beyond ASCII among them are compared one
// pair at a time. Either way the order is that of the full collation keys, then of addition.
TEST(WorkTableSort, TextsBeyondAsciiAmongOthersSortByTheCollation) {
    const std::vector<std::string> names = {"Zebra", "\xC4rger", "arger", "Apfel", "co-op", "coop", "COOP",
                                            "\xE9" "cole", "ecole", "", "Ecole", "zz", "\xC5land", "aland"};
    for (const bool beyondAscii : {false, true}) {
        WorkTable t = makeNavxpTable();
        t.open();
        std::vector<std::string> added;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!beyondAscii && static_cast<unsigned char>(names[i][0]) >= 0x80) continue;
            t.append();
            t.setText("name", names[i]);
            added.push_back(names[i]);
        }
        std::vector<std::size_t> expected(added.size());
        for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
        std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
            return collator().sortKeyAnsi(added[a]) < collator().sortKeyAnsi(added[b]);
        });
        t.sort("name", collator());
        std::vector<std::string> sorted;
        for (t.first(); !t.eof(); t.next()) sorted.push_back(t.asText("name"));
        std::vector<std::string> wanted;
        for (std::size_t i : expected) wanted.push_back(added[i]);
        EXPECT_EQ(sorted, wanted) << (beyondAscii ? "with" : "without") << " texts beyond ASCII";
    }
}

class WorkTableLocate : public testing::Test {
protected:
    void SetUp() override {
        t.open();
        for (const char* id : {"LKPR24", "lkpr06", "LKPR06", "LKMT20", "LKPR06"}) {
            t.append();
            t.setText("id", id);
            t.setDouble("lat", static_cast<double>(t.recordCount()));  // the record's number
        }
    }
    int where() const { return static_cast<int>(t.asDouble("lat")); }
    WorkTable t = makeIlocTable();
};

TEST_F(WorkTableLocate, FindsTheFirstExactMatch) {
    t.first();
    EXPECT_TRUE(t.locate("id", "LKPR06"));
    EXPECT_EQ(where(), 3);
    EXPECT_TRUE(t.locate("ID", "lkpr06"));
    EXPECT_EQ(where(), 2);
}

TEST_F(WorkTableLocate, CurrentMatchStays) {
    t.first();
    for (int i = 1; i < 5; ++i) t.next();  // on the last record, LKPR06
    ASSERT_EQ(where(), 5);
    EXPECT_TRUE(t.locate("id", "LKPR06"));
    EXPECT_EQ(where(), 5);
}

TEST_F(WorkTableLocate, NoMatchStaysWhereItWas) {
    t.first();
    t.next();
    const char* keys[] = {"LKMT", "LKMT20 ", "lkmt20", "", "LKPR06LKPR06LKPR06"};
    for (const char* key : keys) {
        EXPECT_FALSE(t.locate("id", key)) << '"' << key << '"';
        EXPECT_EQ(where(), 2) << '"' << key << '"';
    }
}

TEST_F(WorkTableLocate, KeyLongerThanTheWidthNeverMatches) {
    t.append();
    t.setText("id", "ABCDEFGHIJKLMNOPQ");  // stored as its first 15 characters
    EXPECT_FALSE(t.locate("id", "ABCDEFGHIJKLMNOPQ"));
    EXPECT_TRUE(t.locate("id", "ABCDEFGHIJKLMNO"));
}

TEST_F(WorkTableLocate, FollowsChangesAppendsAndSortsBetweenLookups) {
    t.first();
    EXPECT_TRUE(t.locate("id", "LKPR06"));
    EXPECT_EQ(where(), 3);
    t.setText("id", "LKKV29");  // record 3 changes its id
    t.first();
    EXPECT_TRUE(t.locate("id", "LKPR06"));
    EXPECT_EQ(where(), 5);
    t.first();
    EXPECT_TRUE(t.locate("id", "LKKV29"));
    EXPECT_EQ(where(), 3);
    t.append();  // record 6, its id unset: it reads as the empty text
    t.setDouble("lat", 6);
    t.first();
    EXPECT_TRUE(t.locate("id", ""));
    EXPECT_EQ(where(), 6);
    t.append();
    t.setText("id", "LKTB09");
    t.setDouble("lat", 7);
    t.first();
    EXPECT_TRUE(t.locate("id", "LKTB09"));
    EXPECT_EQ(where(), 7);
    // After a sort the first match in the new order is found.
    t.sort("lat");
    t.sort("id");
    t.first();
    EXPECT_TRUE(t.locate("id", "lkpr06"));
    EXPECT_EQ(where(), 2);
    t.first();
    EXPECT_TRUE(t.locate("id", "LKPR06"));
    EXPECT_EQ(where(), 5);
    t.close();
    t.open();
    EXPECT_FALSE(t.locate("id", "LKPR06"));
}

TEST(WorkTableLocateEmpty, EmptyTableFindsNothing) {
    WorkTable t = makeIdmeTable();
    t.open();
    EXPECT_FALSE(t.locate("id", ""));
    EXPECT_FALSE(t.locate("id", "LKPR24"));
    EXPECT_TRUE(t.eof());
}

}  // namespace
}  // namespace kolmar::navdata
