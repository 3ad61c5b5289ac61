// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/object_properties.h"

#include <algorithm>
#include <array>
#include <cstring>


namespace kolmar::jet::format {

namespace {

constexpr std::array<std::uint8_t, 4> kJet4PropertiesMark{'M', 'R', '2', 0};
constexpr std::uint16_t kNameList = 0x80;
constexpr std::uint16_t kObjectValues = 0x00;
constexpr std::uint16_t kColumnValues = 0x01;
constexpr std::size_t kChunkHeaderSize = 6;
constexpr std::size_t kValueHeaderSize = 8;

// The object's own properties that are written against its columns.
constexpr std::array<const char*, 5> kNamingColumns{"NameMap", "Filter", "OrderBy", "ValidationRule", "ValidationText"};

std::uint16_t get16At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
std::uint32_t get32At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return get16At(bytes, at) | (std::uint32_t{get16At(bytes, at + 2)} << 16);
}

// A name of the block (a 2-byte byte count, then UTF-16LE) at `at` within [at, end); empty
// optional when it does not fit.
std::optional<std::u16string> nameAt(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t end) {
    if (at + 2 > end) return std::nullopt;
    const std::size_t length = get16At(bytes, at);
    if (length % 2 != 0 || at + 2 + length > end) return std::nullopt;
    std::u16string name;
    for (std::size_t i = 0; i < length; i += 2) name.push_back(static_cast<char16_t>(get16At(bytes, at + 2 + i)));
    return name;
}

bool sameName(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

bool namesColumns(const std::u16string& property) {
    return std::any_of(kNamingColumns.begin(), kNamingColumns.end(), [&](const char* name) {
        return sameName(property, std::u16string(name, name + std::strlen(name)));
    });
}

}  // namespace

std::optional<Bytes> propertiesForReplacedTable(std::span<const std::uint8_t> before, const std::vector<ColumnKept>& columns) {
    if (before.size() < kJet4PropertiesMark.size() ||
        !std::equal(kJet4PropertiesMark.begin(), kJet4PropertiesMark.end(), before.begin()))
        return std::nullopt;
    Bytes after(kJet4PropertiesMark.begin(), kJet4PropertiesMark.end());
    std::vector<std::u16string> names;
    bool dropped = false;
    for (std::size_t at = kJet4PropertiesMark.size(); at < before.size();) {
        if (at + kChunkHeaderSize > before.size()) return std::nullopt;
        const std::size_t length = get32At(before, at);
        const std::uint16_t kind = get16At(before, at + 4);
        const std::size_t end = at + length;
        if (length < kChunkHeaderSize || end > before.size()) return std::nullopt;
        const std::size_t start = at;
        const auto chunk = before.subspan(start, length);
        at = end;
        if (kind == kNameList) {
            for (std::size_t name = start + kChunkHeaderSize; name < end;) {
                std::optional<std::u16string> read = nameAt(before, name, end);
                if (!read) return std::nullopt;
                name += 2 + 2 * read->size();
                names.push_back(std::move(*read));
            }
            after.insert(after.end(), chunk.begin(), chunk.end());
            continue;
        }
        if (kind != kObjectValues && kind != kColumnValues) return std::nullopt;
        // The name block: the column the chunk is of.
        const std::size_t nameBlock = start + kChunkHeaderSize;
        if (nameBlock + 4 > end) return std::nullopt;
        const std::size_t nameBlockLength = get32At(before, nameBlock);
        const std::size_t values = nameBlock + nameBlockLength;
        if (nameBlockLength < 4 || values > end) return std::nullopt;
        if (kind == kColumnValues) {
            const std::optional<std::u16string> column =
                nameBlockLength > 6 ? nameAt(before, nameBlock + 4, values) : std::optional<std::u16string>(u"");
            if (!column) return std::nullopt;
            const bool kept = std::any_of(columns.begin(), columns.end(), [&](const ColumnKept& c) {
                return c.kept && sameName(c.name, *column);
            });
            if (kept) after.insert(after.end(), chunk.begin(), chunk.end());
            else dropped = true;
            continue;
        }
        // The object's own values, less those written against its columns.
        Bytes out(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(values - start));
        for (std::size_t value = values; value < end;) {
            if (value + kValueHeaderSize > end) return std::nullopt;
            const std::size_t valueLength = get16At(before, value);
            const std::size_t nameIndex = get16At(before, value + 4);
            if (valueLength < kValueHeaderSize || value + valueLength > end || nameIndex >= names.size()) return std::nullopt;
            if (namesColumns(names[nameIndex])) dropped = true;
            else out.insert(out.end(), before.begin() + static_cast<std::ptrdiff_t>(value),
                            before.begin() + static_cast<std::ptrdiff_t>(value + valueLength));
            value += valueLength;
        }
        put32(out.data(), static_cast<std::uint32_t>(out.size()));
        after.insert(after.end(), out.begin(), out.end());
    }
    if (!dropped) return std::nullopt;
    return after;
}

}  // namespace kolmar::jet::format
