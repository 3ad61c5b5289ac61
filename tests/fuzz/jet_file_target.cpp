// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: a database file nd.mdb through the Jet reader: the header, the catalog, the
// table definitions and every row of every table. A damaged file may be refused with the
// program's error; nothing else may go wrong.

#include <cstddef>
#include <cstdint>

#include "fuzz/scratch_file.h"
#include "jet/file/jet_file.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kolmar::fuzz::ScratchFile file("nd.mdb");
    file.write(data, size);
    try {
        kolmar::jet::file::JetFile database(file.path(), "nd.mdb");
        for (const auto& table : database.tables())
            database.readRows(table, [](std::vector<kolmar::jet::Value>&) {});
    } catch (const kolmar::Error&) {
    }
    return 0;
}
