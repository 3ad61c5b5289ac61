// SPDX-License-Identifier: GPL-3.0-or-later
// The SQLite built from third_party/sqlite: its version, and the options of Debian's library
// that the program's statements rely on, in a database of the working store's kind (in memory).

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MemoryDatabase {
public:
    MemoryDatabase() { EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
    ~MemoryDatabase() { sqlite3_close(db_); }
    MemoryDatabase(const MemoryDatabase&) = delete;
    MemoryDatabase& operator=(const MemoryDatabase&) = delete;

    // The first column of every row of a statement, as text.
    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> values;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            values.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        sqlite3_finalize(statement);
        return values;
    }
    sqlite3* get() { return db_; }

private:
    sqlite3* db_ = nullptr;
};

TEST(BundledSqlite, IsTheVersionOfDebiansSource) {
    EXPECT_STREQ(sqlite3_libversion(), "3.40.1");
    EXPECT_TRUE(sqlite3_threadsafe());
}

TEST(BundledSqlite, HasTheOptionsOfDebiansLibrary) {
    for (const char* option : {"ENABLE_COLUMN_METADATA", "ENABLE_MATH_FUNCTIONS", "LIKE_DOESNT_MATCH_BLOBS",
                               "SECURE_DELETE", "MAX_VARIABLE_NUMBER=250000", "THREADSAFE=1"})
        EXPECT_TRUE(sqlite3_compileoption_used(option)) << option;
}

TEST(BundledSqlite, RunsStatementsOfTheWorkingStoresKind) {
    MemoryDatabase db;
    db.column("CREATE TABLE navaids (ident TEXT, freq INTEGER, lat REAL)");
    db.column("INSERT INTO navaids VALUES ('OKL', 11260, 50.1), ('ok', 11390, 49.9), ('VLM', 11510, 50.5)");
    EXPECT_EQ(db.column("SELECT ident FROM navaids WHERE ident = 'okl' COLLATE NOCASE"), std::vector<std::string>{"OKL"});
    EXPECT_EQ(db.column("SELECT ident FROM navaids ORDER BY lat DESC"), (std::vector<std::string>{"VLM", "OKL", "ok"}));
    EXPECT_EQ(db.column("SELECT printf('%.1f', sqrt(freq / 11260.0 * 4)) FROM navaids LIMIT 1"), std::vector<std::string>{"2.0"});
    const char* type = nullptr;
    EXPECT_EQ(sqlite3_table_column_metadata(db.get(), nullptr, "navaids", "freq", &type, nullptr, nullptr, nullptr,
                                            nullptr),
              SQLITE_OK);
    EXPECT_STREQ(type, "INTEGER");
}

}  // namespace
