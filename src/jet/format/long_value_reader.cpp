// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/long_value_reader.h"

#include <algorithm>
#include <unordered_set>

#include "jet/format/data_page.h"
#include "jet/format/text_codec.h"

namespace kolmar::jet::format {

std::string readLongText(PageReader& pages, const std::string& what, const std::uint8_t* field, std::size_t length,
                         PageBuffer& buffer) {
    if (length < format::kLongValueReferenceSize) pages.damaged(what + " is cut short");
    const std::uint32_t header = format::get32(field);
    const std::size_t size = header & format::kLongValueLengthMask;
    if (header & format::kInlineLongValue)
        return decodeText(pages, field + format::kLongValueReferenceSize, length - format::kLongValueReferenceSize);
    if (header & format::kSingleRowLongValue) {
        const RowPlace place = rowAt(pages, format::get32(field + 4), buffer, what);
        return decodeText(pages, buffer.data() + place.start, std::min(place.end - place.start, size));
    }
    if ((header >> 24) != 0) pages.damaged(what + " is of an unknown kind");
    // A chain of rows. Each row is passed once: a pointer back to a row already read would
    // repeat the same rows without end.
    std::string bytes;
    std::unordered_set<std::uint32_t> passed;
    for (std::uint32_t next = format::get32(field + 4); next != 0 && bytes.size() < size;) {
        if (!passed.insert(next).second)
            pages.damaged(what + " runs in a circle: it comes back to row " +
                          std::to_string(format::pointerRow(next)) + " of page " +
                          std::to_string(format::pointerPage(next)));
        const RowPlace place = rowAt(pages, next, buffer, what);
        if (place.end - place.start < 4) pages.damaged(what + " is cut short");
        next = u32(buffer, place.start);
        bytes.append(reinterpret_cast<const char*>(buffer.data() + place.start + 4), place.end - place.start - 4);
    }
    if (bytes.size() > size) bytes.resize(size);
    return decodeText(pages, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace kolmar::jet::format
