// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/general_sort_key.h"

#include <algorithm>

#include "jet/format/general_sort_codes.h"

namespace kolmar::jet::format {

namespace {

constexpr std::uint8_t kAscending = 0x7F;
constexpr std::uint8_t kEndOfText = 0x01;
constexpr std::uint8_t kEndOfKey = 0x00;
constexpr std::uint8_t kNoAccent = 0x02;  // the place of a character without extra bytes
constexpr std::uint8_t kUnprintableMark = 0x06;
constexpr std::size_t kIndexedCharacters = 255;

// The extra bytes after the text, as they grow character by character.
struct ExtraBytes {
    Bytes bytes;
    std::size_t places = 0;          // characters with inline bytes they stand for so far
    std::size_t leadingModifier = 0; // 1 when a modifier came before any extra byte

    // Places of kNoAccent up to the character at `position` (counted among those with inline bytes).
    void fillTo(std::size_t position) {
        if (places < position) {
            bytes.insert(bytes.end(), position - places, kNoAccent);
            places = position;
        }
    }
};

}  // namespace

std::optional<Bytes> generalSortKey(std::u16string_view text) {
    std::size_t length = std::min(text.size(), kIndexedCharacters);
    while (length > 0 && text[length - 1] == u' ') --length;

    using Kind = GeneralSortCodes::Kind;
    Bytes key;
    key.reserve(length + 3);
    key.push_back(kAscending);
    std::optional<ExtraBytes> extra;
    Bytes unprintable;
    std::size_t position = 0;  // characters with inline bytes so far
    for (std::size_t i = 0; i < length; ++i) {
        const GeneralSortCodes* codes = generalSortCodes(text[i]);
        if (!codes) return std::nullopt;
        switch (codes->kind) {
            case Kind::Simple:
                key.insert(key.end(), codes->inlineBytes.begin(), codes->inlineBytes.end());
                ++position;
                break;
            case Kind::International:
                key.insert(key.end(), codes->inlineBytes.begin(), codes->inlineBytes.end());
                if (!extra) extra.emplace();
                extra->fillTo(position);
                extra->bytes.insert(extra->bytes.end(), codes->extraBytes.begin(), codes->extraBytes.end());
                ++extra->places;
                ++position;
                break;
            case Kind::Modifier:
                if (!extra) extra.emplace();
                extra->fillTo(position);
                if (!extra->bytes.empty()) {
                    extra->bytes.back() = static_cast<std::uint8_t>(extra->bytes.back() + codes->modifier);
                } else {
                    extra->bytes.push_back(codes->modifier);
                    extra->leadingModifier = 1;
                }
                break;
            case Kind::Unprintable: {
                // Its position counts the extra bytes so far, the places still to fill before
                // it, less a leading modifier.
                const std::size_t place =
                    extra ? extra->bytes.size() + (position - std::min(position, extra->places)) - extra->leadingModifier
                          : position;
                const std::uint16_t at = static_cast<std::uint16_t>(0x8000 | (7 + 4 * place));
                unprintable.push_back(static_cast<std::uint8_t>(at >> 8));
                unprintable.push_back(static_cast<std::uint8_t>(at & 0xFF));
                unprintable.push_back(kUnprintableMark);
                unprintable.insert(unprintable.end(), codes->unprintableBytes.begin(), codes->unprintableBytes.end());
                break;
            }
            case Kind::Ignored:
                break;
        }
    }
    key.push_back(kEndOfText);
    if (extra) {
        // Trailing places without an accent say nothing.
        Bytes& bytes = extra->bytes;
        while (!bytes.empty() && bytes.back() <= kNoAccent) bytes.pop_back();
        key.insert(key.end(), bytes.begin(), bytes.end());
    }
    if (!unprintable.empty()) {
        key.insert(key.end(), {kEndOfText, kEndOfText, kEndOfText});
        key.insert(key.end(), unprintable.begin(), unprintable.end());
    }
    key.push_back(kEndOfKey);
    return key;
}

}  // namespace kolmar::jet::format
