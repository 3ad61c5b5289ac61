// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs through the form, as the window drives it, on a Jet 3 (Access 97) nd.mdb of the
// region fixture's tables (tests/fixtures/region/tables, built by tests/support/jet3_database.h)
// beside a run on a Jet 4 file of the same tables: the Jet 3 run writes the same files, leaves
// nd.mdb as it was (table keys stays in the working store) and says so once among its warnings.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/form.h"
#include "support/libmdb_reader.h"
#include "support/conversion_run.h"

namespace kolmar::app {
namespace {

namespace fs = std::filesystem;
using jet::create::TableContents;

using kolmar::test::ConversionRun;

std::string jet3Note(const ConversionRun& run) {
    return "Table keys was not written into " + run.ndFolder.string() +
           "/nd.mdb: only Jet 4 files are changed, and this one is Jet 3.";
}

TEST(Jet3Run, WritesTheFilesOfAJet4RunAndLeavesTheDatabaseAsItWas) {
    std::vector<TableContents> tables = ConversionRun::regionTables();
    ConversionRun jet4({.tables = kolmar::test::fixture("region/tables")});
    const std::string jet4Before = kolmar::test::readFile(jet4.database);
    jet4.startForm().Button2Click();
    EXPECT_NE(kolmar::test::readFile(jet4.database), jet4Before);  // the Jet 4 run wrote keys into its file

    // The Jet 3 file holds table keys as a run before left it, with every key this run finds:
    // the run drops it in the working store and finds the same segments.
    tables.push_back({"keys", {{"klic", jet::ColumnType::Text, 10}},
                      jet::test::readWithLibmdb(jet4.database, "keys").rows, ""});
    ASSERT_FALSE(tables.back().rows.empty());
    ConversionRun jet3({.jetVersion = 3, .database = false});
    jet3.writeDatabase(tables);
    const std::string jet3Before = kolmar::test::readFile(jet3.database);
    jet3.startForm().Button2Click();

    for (const char* name : {"earth_fix.dat", "earth_awy.dat", "earth_nav.dat"}) {
        const fs::path written = jet3.defaultData / name, expected = jet4.defaultData / name;
        EXPECT_EQ(kolmar::test::readCrlfLines(written), kolmar::test::readCrlfLines(expected)) << name;
        EXPECT_TRUE(kolmar::test::readFile(written) == kolmar::test::readFile(expected)) << name;
    }
    EXPECT_EQ(kolmar::test::readFile(jet3.database), jet3Before);
    EXPECT_EQ(jet3.form().state.warnings, std::vector<std::string>{jet3Note(jet3)});
    EXPECT_EQ(jet4.form().state.warnings, std::vector<std::string>{});
    // Its timings name no writing of keys, as none took place.
    for (const StepTime& step : jet3.form().stepTimes())
        EXPECT_EQ(step.step.find("keys"), std::string::npos) << step.step;
}

}  // namespace
}  // namespace kolmar::app
