// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: a table file of kolmar-mkdb. What the reader accepts is added to a database,
// which is written and read back: every value must come back as it was given. A bad table
// may be refused with the program's error; nothing else may go wrong.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/scratch_file.h"
#include "jet/file/jet_file.h"
#include "jet/create/jet_writer.h"
#include "kolmar-mkdb/tsv_tables.h"
#include "platform/error.h"

namespace {

using kolmar::jet::Value;

// A value read back stands for the value written: integers and texts alike, doubles by
// their bits.
bool sameValue(const Value& written, const Value& read) {
    if (const double* number = std::get_if<double>(&written)) {
        const double* back = std::get_if<double>(&read);
        return back && std::bit_cast<std::uint64_t>(*number) == std::bit_cast<std::uint64_t>(*back);
    }
    return written == read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kolmar::fuzz::ScratchFile file("Table.mdb");
    using namespace kolmar::jet::create;
    using namespace kolmar::mkdb;
    TableContents table;
    try {
        table = parseTsvTable("Table", std::string_view(reinterpret_cast<const char*>(data), size), "Table.tsv");
        DatabaseWriter writer;
        addTsvTable(writer, table, "Table.tsv");
        const kolmar::jet::format::Bytes bytes = writer.build();
        file.write(bytes.data(), bytes.size());
    } catch (const kolmar::Error&) {
        return 0;
    }

    kolmar::jet::file::JetFile database(file.path(), "Table.mdb");
    const kolmar::jet::format::FileTable* read = database.findTable("Table");
    if (read == nullptr) __builtin_trap();
    std::size_t row = 0;
    database.readRows(*read, [&](std::vector<Value>& values) {
        if (row >= table.rows.size() || values.size() != table.rows[row].size()) __builtin_trap();
        for (std::size_t c = 0; c < values.size(); ++c)
            if (!sameValue(table.rows[row][c], values[c])) __builtin_trap();
        ++row;
    });
    if (row != table.rows.size()) __builtin_trap();
    return 0;
}
