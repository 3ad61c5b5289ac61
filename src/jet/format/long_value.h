// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Long values (Memo, OLE): kept in the row after their 12-byte reference, in one row of a
// long-value page, or in a chain of such rows, each beginning with the pointer to the next.
// Read (as texts), written into a new file's long-value pages, and shrunk in place by a change.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "jet/format/data_page.h"
#include "jet/format/page_channel.h"

namespace kolmar::jet::format {

// A long value is kept in its row when at most this long, as Access keeps it.
inline constexpr std::size_t kMaxInlineLongValue = 64;

// The reference a row holds for a long value: its length and kind, and the row pointer of the
// row (or the first of the chain) holding it.
struct LongValueReference {
    std::uint32_t header = 0;
    std::uint32_t pointer = 0;

    static LongValueReference at(const std::uint8_t* field) { return {get32(field), get32(field + 4)}; }
    std::size_t length() const { return header & kLongValueLengthMask; }
    bool inRow() const { return (header & kInlineLongValue) != 0; }
    bool singleRow() const { return (header & kSingleRowLongValue) != 0; }
    // Its 12 bytes.
    Bytes bytes() const;
};

// The text of the long value whose reference is the `length` bytes at `field`, as UTF-8;
// `what` names it in the messages of damage: a reference cut short or of an unknown kind, a
// row that is missing, a chain that comes back to a row it has passed. `buffer` is the
// calling thread's.
std::string readLongText(PageReader& pages, const std::string& what, const std::uint8_t* field, std::size_t length,
                         PageBuffer& buffer);

// Writes the values of long columns (Memo, OLE) that do not stay inside their row, each column
// into its own long-value pages.
class LongValueWriter {
public:
    explicit LongValueWriter(PageFile& file) : pages_(file, kLongValueOwner) {}

    // Stores `data` out of line and returns the 12-byte reference a row holds for it: one
    // long-value row when it fits on a page, a chain of rows otherwise.
    Bytes store(std::span<const std::uint8_t> data);

    const std::vector<std::uint32_t>& pages() const { return pages_.pages(); }
    std::vector<std::uint32_t> pagesWithRoomFor(std::size_t size) const { return pages_.pagesWithRoomFor(size); }

private:
    DataPageWriter pages_;
};

// The reference of a long value kept inside its row, followed by the value.
Bytes inlineLongValue(std::span<const std::uint8_t> data);

// Rewrites the long value kept apart from its row (one row of a long-value page, or a chain of
// them) that `reference` names: `change` makes its bytes (as `pages` read them) shorter, or
// gives an empty optional to leave them. The rows shrink where they lie in `file`; rows of a
// chain that the value no longer fills are left empty and marked deleted. Returns the new
// reference's length and kind, or an empty optional when nothing changed (also when the value
// does not read whole).
std::optional<std::uint32_t> shrinkStoredValue(PageReader& pages, PageFile& file, const LongValueReference& reference,
                                               const std::function<std::optional<Bytes>(std::span<const std::uint8_t>)>& change);

}  // namespace kolmar::jet::format
