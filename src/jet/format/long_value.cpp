// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/long_value.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "jet/format/text_codec.h"

namespace kolmar::jet::format {

namespace {

// Longest long-value row: a page holding just that row (its offset takes two bytes).
constexpr std::size_t kLongValueRowCapacity = kPageSize - kDataPageHeaderSize - 2;
// Data of one link of a long-value chain: the row starts with the pointer to the next link.
constexpr std::size_t kChainDataCapacity = kLongValueRowCapacity - 4;

}  // namespace

Bytes LongValueReference::bytes() const {
    Bytes out;
    append32(out, header);
    append32(out, pointer);
    append32(out, 0);
    return out;
}

std::string readLongText(PageReader& pages, const std::string& what, const std::uint8_t* field, std::size_t length,
                         PageBuffer& buffer) {
    if (length < kLongValueReferenceSize) pages.damaged(what + " is cut short");
    const LongValueReference reference = LongValueReference::at(field);
    const std::size_t size = reference.length();
    if (reference.inRow()) return decodeText(pages, field + kLongValueReferenceSize, length - kLongValueReferenceSize);
    if (reference.singleRow()) {
        const RowPlace place = rowAt(pages, reference.pointer, buffer, what);
        return decodeText(pages, buffer.data() + place.start, std::min(place.end - place.start, size));
    }
    if ((reference.header >> 24) != 0) pages.damaged(what + " is of an unknown kind");
    // A chain of rows. Each row is passed once: a pointer back to a row already read would
    // repeat the same rows without end.
    std::string bytes;
    std::unordered_set<std::uint32_t> passed;
    for (std::uint32_t next = reference.pointer; next != 0 && bytes.size() < size;) {
        if (!passed.insert(next).second)
            pages.damaged(what + " runs in a circle: it comes back to row " +
                          std::to_string(pointerRow(next)) + " of page " +
                          std::to_string(pointerPage(next)));
        const RowPlace place = rowAt(pages, next, buffer, what);
        if (place.end - place.start < 4) pages.damaged(what + " is cut short");
        next = u32(buffer, place.start);
        bytes.append(reinterpret_cast<const char*>(buffer.data() + place.start + 4), place.end - place.start - 4);
    }
    if (bytes.size() > size) bytes.resize(size);
    return decodeText(pages, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Writing.

Bytes inlineLongValue(std::span<const std::uint8_t> data) {
    Bytes out = LongValueReference{static_cast<std::uint32_t>(data.size()) | kInlineLongValue, 0}.bytes();
    appendBytes(out, data);
    return out;
}

Bytes LongValueWriter::store(std::span<const std::uint8_t> data) {
    if (data.size() <= kChainDataCapacity)
        return LongValueReference{static_cast<std::uint32_t>(data.size()) | kSingleRowLongValue, pages_.add(data).encoded()}.bytes();
    // A chain: links are written last to first, so that each knows its successor.
    std::vector<std::span<const std::uint8_t>> links;
    for (std::size_t at = 0; at < data.size(); at += kChainDataCapacity) {
        links.push_back(data.subspan(at, std::min(kChainDataCapacity, data.size() - at)));
    }
    std::uint32_t next = 0;
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
        Bytes row;
        append32(row, next);
        appendBytes(row, *link);
        next = pages_.add(row).encoded();
    }
    return LongValueReference{static_cast<std::uint32_t>(data.size()), next}.bytes();
}

// Changing.

std::optional<std::uint32_t> shrinkStoredValue(PageReader& pages, PageFile& file, const LongValueReference& reference,
                                               const std::function<std::optional<Bytes>(std::span<const std::uint8_t>)>& change) {
    const std::size_t length = reference.length();
    const bool single = reference.singleRow();
    // The rows of the value, each the pointer to the next (in a chain) and its part.
    struct Piece {
        std::uint32_t pointer;
        std::uint32_t next;
        std::size_t size;
    };
    std::vector<Piece> pieces;
    Bytes value;
    PageBuffer page;
    std::set<std::uint32_t> seen;
    for (std::uint32_t at = reference.pointer; at != 0;) {
        if (pointerPage(at) >= pages.pageCount() || !seen.insert(at).second) return std::nullopt;
        pages.readPage(pointerPage(at), page, "a long value");
        RowPlace place;
        if (!findRow(pages.layout(), page, pointerRow(at), place) || (place.flags & kDeletedRow)) return std::nullopt;
        const std::size_t skip = single ? 0 : 4;
        if (place.end - place.start < skip) return std::nullopt;
        const std::uint32_t next = single ? 0 : get32(page.data() + place.start);
        pieces.push_back({at, next, place.end - place.start - skip});
        value.insert(value.end(), page.begin() + static_cast<std::ptrdiff_t>(place.start + skip),
                     page.begin() + static_cast<std::ptrdiff_t>(place.end));
        at = next;
    }
    if (value.size() != length) return std::nullopt;
    const std::optional<Bytes> changed = change(value);
    if (!changed || changed->size() > length) return std::nullopt;

    // The new bytes fill the rows in order, as far as they go.
    std::size_t done = 0;
    for (const Piece& piece : pieces) {
        Page& target = file.page(pointerPage(piece.pointer));
        const std::size_t part = std::min(piece.size, changed->size() - done);
        Bytes row;
        if (!single && part > 0) {
            const bool last = done + part == changed->size();
            row.resize(4);
            put32(row.data(), last ? 0 : piece.next);
        }
        row.insert(row.end(), changed->begin() + static_cast<std::ptrdiff_t>(done),
                   changed->begin() + static_cast<std::ptrdiff_t>(done + part));
        if (!shrinkRow(target, pointerRow(piece.pointer), row)) return std::nullopt;
        if (part == 0) markRowDeleted(target, pointerRow(piece.pointer));
        done += part;
    }
    return static_cast<std::uint32_t>(changed->size()) | (reference.header & ~kLongValueLengthMask);
}

}  // namespace kolmar::jet::format
