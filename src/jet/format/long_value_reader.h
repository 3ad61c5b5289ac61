// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Long values (Memo): kept in the row after their 12-byte reference, in one row of a
// long-value page, or in a chain of such rows, each beginning with the pointer to the next.

#include <cstddef>
#include <cstdint>
#include <string>

#include "jet/format/page_reader.h"

namespace kolmar::jet::format {

// The text of the long value whose reference is the `length` bytes at `field`, as UTF-8;
// `what` names it in the messages of damage: a reference cut short or of an unknown kind, a
// row that is missing, a chain that comes back to a row it has passed. `buffer` is the
// calling thread's.
std::string readLongText(PageReader& pages, const std::string& what, const std::uint8_t* field, std::size_t length,
                         PageBuffer& buffer);

}  // namespace kolmar::jet::format
