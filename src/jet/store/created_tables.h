// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tables that commands create, which belong to the database file: with a Jet 4 file not
// kept unchanged, they are written into it (database_file_change.h), beside the run or when
// it asks; and the lock that keeps other runs from changing the file meanwhile, taken by the
// first statement that would change it.

#include <cstddef>
#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "jet/change/database_file_change.h"
#include "jet/store/key_columns.h"
#include "jet/store/working_store.h"

namespace kolmar::jet::detail {

// The database file as the connection opened it; by default none, or one that stays unchanged.
struct OpenedFile {
    std::string nativeName;    // its file-system name
    std::string shownName;     // the data source as the connection text gives it (ANSI)
    bool keptUnchanged = true;  // created tables stay in the store, no command changes the file
    bool jet3 = false;
};

class CreatedTables {
public:
    CreatedTables(WorkingStore& store, KeyColumns& keys, OpenedFile file);

    // Whether tables created by commands go into the file: a Jet 4 file not kept unchanged.
    bool writesFile() const { return writesFile_; }

    // A database file that the process cannot change (the file or its folder not writable, or,
    // when tables go into the file, a file the changer cannot change now) refuses every
    // statement that would change it; the first that passes takes the file's advisory lock.
    void checkWritable();

    // A table just created (lower-case name), to be written into the file; raises
    // kolmar::Error naming the file when it could not go into the file as it is: a layout the
    // changer does not handle refuses the creation.
    void created(const std::string& table);
    // A table dropped (any letter case), no longer to be written.
    void dropped(const std::string& table);

    // Database::startWritingCreatedTables and writeCreatedTables.
    void startWriting();
    void writeAll();

    // How long the last writing started beside took (seconds).
    double writingSeconds() const { return writingSeconds_; }
    const std::vector<std::string>& writingWarnings() const { return writingWarnings_; }

private:
    // A table of the store (lower-case name) as it goes into the file: its definition and rows.
    struct TableForFile {
        std::string name;
        format::TableDefinition definition;
        std::vector<std::vector<format::Cell>> rows;
        std::vector<std::string> keyTexts;  // of a key column served from memory, not yet in `rows`
        // Adds the key texts to `rows` as cells; raises kolmar::Error when one is not a text.
        void makeKeyRows(const std::string& fileName);
    };
    // The writing of created tables going on beside.
    struct Written {
        double seconds = 0;
        std::vector<std::string> warnings;  // what the writing could not do without failing
    };

    TableForFile tableForFile(const std::string& table);
    // The name the store spells the table (lower-case name) with.
    std::string storedName(const std::string& table, const std::string& shown) const;
    // The table's columns and primary key as the file takes them.
    format::TableDefinition definitionOf(const std::string& table, const std::string& name, const std::string& shown) const;
    // The table's rows as cells, in the order they were added.
    std::vector<std::vector<format::Cell>> rowsOf(const std::string& name, std::size_t columns,
                                                  const std::string& shown) const;
    std::size_t rowCountOf(const std::string& table);
    void finishWriting();
    void addWritingWarning(const std::string& warning);

    WorkingStore& store_;
    KeyColumns& keys_;
    std::string nativeFile_;
    std::string fileName_;
    bool changesFile_;
    bool writesFile_;
    change::FileChangeLock fileLock_;
    // Tables (lower case) created by commands, to be written into the file.
    std::set<std::string> createdForFile_;
    // Declared after the lock, which the writing moves to the changed file, so that the
    // writing ends before the lock goes.
    std::future<Written> writing_;
    double writingSeconds_ = 0;
    std::vector<std::string> writingWarnings_;
    // The rows the writing started beside writes of each table.
    std::map<std::string, std::size_t> writtenRows_;
};

}  // namespace kolmar::jet::detail
