// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Changes of the database file itself, made as safely as the file allows: the changed file is
// written beside the old one in the same folder, put on the disk, checked (every page outside
// the change byte for byte as before; the catalog, the permissions and the table read back by
// the engine's reader and by libmdb as the old file's with the table's rows changed alone), and
// renamed over the old file (unless another program has opened it meanwhile, or it is no longer
// the file read: written into, or another file of other contents in its place), keeping its
// permissions (its access control list too), owner and extended attributes; then its folder is
// put on the disk. A failure at any point removes the new file and leaves the old one as it
// was; a process killed at any point leaves either the old file or the new one. The run holds
// the lock of database_file_lock.h meanwhile.

#include <functional>
#include <string>
#include <vector>

#include "jet/change/database_file_lock.h"
#include "jet/format/table_definition.h"

namespace kolmar::jet::change {

// "Cannot change the database '<file>': table <table> could not be written into it: <reason>.":
// the writing of a table into the file failed.
Error tableWriteFailure(const std::string& table, const std::string& displayName, const std::string& reason);

// Raises kolmar::Error naming the file and the reason when replaceTableInFile would refuse to
// put table `table` (without rows) into the file as it is now: a layout the changer does not
// handle. Changes nothing.
void checkTableFits(const std::string& nativeFile, const std::string& displayName, const format::TableDefinition& table);

// Replaces table `table.name` of the file (or adds it) with `rows`, as above; when the file is
// a symbolic link, the file it names is changed and the link stays. `lock` moves to the changed
// file. Raises kolmar::Error naming the file and the reason (the operating system's, or what
// the check found) when anything fails. Returns what it could not do without failing (empty
// when nothing): the changed file in place, but its folder not put on the disk.
[[nodiscard]] std::string replaceTableInFile(const std::string& nativeFile, const std::string& displayName, const format::TableDefinition& table,
                                           const std::vector<std::vector<format::Cell>>& rows,
                                           FileChangeLock& lock);

// The steps of replaceTableInFile, in order: the old file read and the change made, the new
// file written and on the disk, the new file checked (next: the swap).
enum class ReplacementStep { Read, Written, Checked };

// For the tests: called after each step with the step done, so that a test can act as another
// program would meanwhile. Empty (the default): nothing is called.
void setReplacementStepHook(std::function<void(ReplacementStep)> hook);

}  // namespace kolmar::jet::change
