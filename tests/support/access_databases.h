// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The databases written by Microsoft Access of tests/fixtures/access (see the README there),
// kept compressed with gzip.

#include <string>
#include <vector>

#include "jet/format/page_channel.h"

namespace kolmar::jet::test {

// The names of the files, without ".mdb.gz", in the order of their names.
std::vector<std::string> accessDatabaseNames();

// The bytes of access/<name>.mdb.gz, uncompressed; throws std::runtime_error naming the file
// when it cannot be read.
format::Bytes accessDatabase(const std::string& name);

}  // namespace kolmar::jet::test
