// SPDX-License-Identifier: GPL-3.0-or-later
// A table in a relationship is not replaced: on a file Microsoft Access wrote whose table keys
// refers to two other tables with referential integrity (tests/fixtures/access-relationship),
// replacing keys, or a table it refers to, is refused naming the relationships; a table outside
// them is replaced.

#include <gtest/gtest.h>

#include "jet/change/table_replacement.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/keys_table.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

using test::keyRows;
using test::keysTable;

format::Bytes accessFile() {
    const std::string text = kolmar::test::readFile(kolmar::test::fixture("access-relationship/indexTestV2000+keysA.mdb"));
    return format::Bytes(text.begin(), text.end());
}

struct RelationshipCase {
    const char* name;
    std::string table;  // the table replaced
    const char* expected;  // the refusal; nullptr: replaced
};

void PrintTo(const RelationshipCase& test, std::ostream* os) { *os << test.name; }

class TableInARelationship : public ::testing::TestWithParam<RelationshipCase> {};

TEST_P(TableInARelationship, IsNotReplaced) {
    const RelationshipCase& test = GetParam();
    const format::Bytes image = accessFile();
    if (!test.expected) {
        const change::ChangedFile changed = change::replaceTable(image, "/x/nd.mdb", keysTable(test.table), keyRows({u"PRG  BAL"}), 0);
        EXPECT_FALSE(changed.changedPages.empty());
        return;
    }
    try {
        (void)change::replaceTable(image, "/x/nd.mdb", keysTable(test.table), keyRows({u"PRG  BAL"}), 0);
        ADD_FAILURE() << "replaced";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), std::string("Cannot change the database '/x/nd.mdb': ") + test.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableInARelationship,
    ::testing::Values(
        RelationshipCase{"KeysReferringToTwoTables", "keys",
                         "its table keys is in the relationships Table2Table1 (keys refers to Table2) and Table3Table1 "
                         "(keys refers to Table3), and a table in a relationship is not replaced; remove the "
                         "relationships in Access (Database Tools, Relationships), or keep the file unchanged with "
                         "kolmar-cli --keep-database."},
        RelationshipCase{"KeysInAnotherLetterCase", "KEYS",
                         "its table keys is in the relationships Table2Table1 (keys refers to Table2) and Table3Table1 "
                         "(keys refers to Table3), and a table in a relationship is not replaced; remove the "
                         "relationships in Access (Database Tools, Relationships), or keep the file unchanged with "
                         "kolmar-cli --keep-database."},
        RelationshipCase{"ATableReferredTo", "Table3",
                         "its table Table3 is in the relationship Table3Table1 (keys refers to Table3), and a table in "
                         "a relationship is not replaced; remove the relationship in Access (Database Tools, "
                         "Relationships), or keep the file unchanged with kolmar-cli --keep-database."},
        RelationshipCase{"ATableOutsideThem", "Waypoints", nullptr}),
    kolmar::test::ByCaseName());

}  // namespace
}  // namespace kolmar::jet
