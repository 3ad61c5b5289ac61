// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The objects that a change of the database file touches, as one reader reads them from a
// file: the rows of the catalog MSysObjects and of the permissions MSysACEs, and the values of
// the changed table's first column. Read from the old file and from the new one, by the
// engine's reader and by libmdb, they show whether the change kept every other object as it
// was and gave the table the rows written (database_file_change.h).

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jet/file/jet_file.h"

namespace kolmar::jet::change {

// A row of the catalog (`object` its Id) or of the permissions (`object` its ObjectId), all
// its values as the reader gives them, in one text.
struct ObjectRow {
    std::int64_t object = 0;
    std::string values;
    auto operator<=>(const ObjectRow&) const = default;
};

struct ChangedObjects {
    std::vector<ObjectRow> catalog;
    std::vector<ObjectRow> permissions;
    std::optional<std::int64_t> table;  // the Id of the user table of the name (letter case not counting)
    std::string tableName;              // as the catalog spells it
    std::vector<std::string> values;    // of the table's first column (UTF-8), sorted, when asked for
};

// The objects of `file` as the engine's reader reads them; raises kolmar::Error when the file
// does not read, a text when it lacks what a change needs.
ChangedObjects objectsByEngine(file::JetFile& file, const std::string& table, bool withValues);

// The objects of the file as libmdb reads them; raises a text naming what libmdb cannot read.
// libmdb has no Windows build: there the engine's reader is the check's only reader.
#ifndef _WIN32
ChangedObjects objectsByLibmdb(const std::string& nativeFile, const std::string& table, bool withValues);
#endif

// What the new file's objects (`after`) show wrong, as `reader` reads them, against the old
// file's (`before`): a catalog or permission row of another object that is not as it was, not
// exactly one catalog row for table `table` (named so), the permissions of a replaced table
// not kept or an added table given none, other values than `expected` (sorted). Empty when
// nothing.
std::string wrongInChange(const ChangedObjects& before, const ChangedObjects& after, const std::string& table,
                          const std::vector<std::string>& expected, const std::string& reader);

}  // namespace kolmar::jet::change
