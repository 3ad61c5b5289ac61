// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/ordered_fetch.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/code_page.h"
#include "platform/collation.h"
#include "platform/error.h"
#include "jet/store/sql_text.h"

namespace kolmar::jet::detail {

using platform::isAscii;

void statementFailed(sqlite3* db, std::string_view shownSql) {
    throw Error("Cannot run statement \"" + oneLine(shownSql, 200) + "\": " + platform::utf8ToAnsi(sqlite3_errmsg(db)) +
                ".");
}

void addResultColumn(CellRows& cells, sqlite3_stmt* statement, int i) {
    switch (sqlite3_column_type(statement, i)) {
        case SQLITE_INTEGER:
            cells.addInteger(static_cast<std::int64_t>(sqlite3_column_int64(statement, i)));
            break;
        case SQLITE_FLOAT:
            cells.addReal(sqlite3_column_double(statement, i));
            break;
        case SQLITE_TEXT: {
            const std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                        static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
            if (isAscii(text)) {
                cells.addText(text);  // the same in both code pages
            } else {
                cells.addText(platform::utf8ToAnsi(text));
            }
            break;
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
            cells.addText(
                std::string_view(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, i))));
            break;
        }
        default:
            cells.addNull();
            break;
    }
}

bool SortKeys::before(const Entry& a, const Entry& b) {
    const int c = compare(a.key, b.key);
    return c != 0 ? c < 0 : a.row < b.row;
}

bool SortKeys::agreeWith(const SortKeys& other) const {
    for (std::size_t c = 0; c < numberKinds.size(); ++c)
        if (numberKinds[c] != 0 && other.numberKinds[c] != 0 && numberKinds[c] != other.numberKinds[c]) return false;
    return true;
}

std::vector<SortKeys::Entry> SortKeys::sorted() const {
    const std::size_t rows = starts.empty() ? 0 : starts.size() - 1;
    std::vector<Entry> entries(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::string_view key = std::string_view(buffer).substr(starts[r], starts[r + 1] - starts[r]);
        entries[r] = Entry{platform::ByteKey::of(key), static_cast<std::uint32_t>(r)};
    }
    std::sort(entries.begin(), entries.end(), before);
    return entries;
}

void SortKeys::order(ResultData& rows) const {
    const std::vector<Entry> entries = sorted();
    std::vector<std::uint32_t> order(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) order[i] = entries[i].row;
    rows.reorder(std::move(order));
}

SortKeys::Outcome fetchWithKeys(sqlite3* db, const platform::TextCollator& collator, sqlite3_stmt* statement,
                                std::string_view shownSql, const SortColumns& sort, bool asciiKeys,
                                ResultData& result, SortKeys& keys) {
    using Outcome = SortKeys::Outcome;
    // Each value's part of a key is prefix-free, so that the parts concatenate.
    const auto appendBits = [&keys](std::uint64_t bits) { platform::appendBigEndian(keys.buffer, bits, 8); };
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int i = 0; i < sort.columns; ++i) addResultColumn(result.cells(), statement, i);
        result.finishRow();
        keys.starts.push_back(keys.buffer.size());
        for (std::size_t c = 0; c < sort.sources.size(); ++c) {
            const int i = sort.sources[c];
            int& numbers = keys.numberKinds[c];
            switch (sqlite3_column_type(statement, i)) {
                case SQLITE_INTEGER:
                    if (numbers == 2) return Outcome::NotSure;
                    numbers = 1;
                    keys.buffer += '\x01';
                    appendBits(platform::orderedIntegerBits(sqlite3_column_int64(statement, i), 8));
                    break;
                case SQLITE_FLOAT: {
                    if (numbers == 1) return Outcome::NotSure;
                    numbers = 2;
                    keys.buffer += '\x01';
                    const double value = sqlite3_column_double(statement, i);
                    appendBits(platform::orderedDoubleBits(value == 0.0 ? 0.0 : value));  // -0 equals 0
                    break;
                }
                case SQLITE_TEXT: {
                    if (!sort.collated[c]) return Outcome::NotSure;
                    const std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                                static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
                    if (asciiKeys && !isAscii(text)) return Outcome::NotAscii;
                    keys.buffer += '\x02';
                    keys.buffer += asciiKeys ? collator.asciiSortKey(text) : collator.sortKeyUtf8(text);
                    break;
                }
                case SQLITE_NULL:
                    if (c >= sort.terms) return Outcome::NotSure;  // no row id
                    keys.buffer += '\x00';
                    break;
                default:
                    return Outcome::NotSure;  // binary values
            }
        }
    }
    if (rc != SQLITE_DONE) statementFailed(db, shownSql);
    keys.starts.push_back(keys.buffer.size());
    return Outcome::Done;
}

}  // namespace kolmar::jet::detail
