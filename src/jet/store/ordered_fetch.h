// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fetching the rows of a statement into a result, and the engine's own ORDER BY: the rows of
// the statement's EngineOrder form are fetched unsorted with their sort values, made into
// byte keys as SQLite compares the values (NULL first, then numbers, then texts by the
// database's collation), and sorted here.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jet/store/cell_rows.h"
#include "jet/store/result_data.h"
#include "platform/byte_key.h"

namespace kolmar::platform {
class TextCollator;
}

namespace kolmar::jet::detail {

// Raises the error of a statement that SQLite could not run on `db`.
[[noreturn]] void statementFailed(sqlite3* db, std::string_view shownSql);

// Adds the value of a result column to the row being added; texts in the ANSI code page.
void addResultColumn(CellRows& cells, sqlite3_stmt* statement, int column);

// The sort keys of fetched rows, kept one after another in one buffer.
struct SortKeys {
    enum class Outcome { Done, NotAscii, NotSure };
    explicit SortKeys(std::size_t columns) : numberKinds(columns, 0) {}

    std::string buffer;
    std::vector<std::size_t> starts;  // of each row's key, and the end of the last
    std::vector<int> numberKinds;     // per sort column: 0 none yet, 1 integers, 2 fractions

    // A row by its key, which lies in the buffer.
    struct Entry {
        platform::ByteKey key;
        std::uint32_t row;
    };
    // Whether one entry's key comes first; equal keys by row.
    static bool before(const Entry& a, const Entry& b);

    // Whether these keys and those of other rows of the same statement order together: not
    // when a sort column holds integers in one and fractions in the other.
    bool agreeWith(const SortKeys& other) const;
    // The rows' entries in the order of their keys.
    std::vector<Entry> sorted() const;
    // Puts the rows in the order of their keys.
    void order(ResultData& rows) const;
};

// What an EngineOrder fetch reads: the query's own `columns` first, then the sort values
// (`terms` ORDER BY values, then row ids) from the columns `sources`; `collated` tells which
// sort columns are compared by the database's collation.
struct SortColumns {
    int columns = 0;
    std::vector<int> sources;
    std::size_t terms = 0;
    std::vector<bool> collated;
};

// Fetches the rows of an EngineOrder statement on `db` into `result`, their keys into `keys`;
// texts take `collator`'s short ASCII keys when `asciiKeys`. NotAscii when a text is not
// ASCII though `asciiKeys`; NotSure when the keys could not order as SQLite would (texts not
// compared by the collation, integers and fractions in one column, binary values, a missing
// row id).
SortKeys::Outcome fetchWithKeys(sqlite3* db, const platform::TextCollator& collator, sqlite3_stmt* statement,
                                std::string_view shownSql, const SortColumns& sort, bool asciiKeys,
                                ResultData& result, SortKeys& keys);

}  // namespace kolmar::jet::detail
