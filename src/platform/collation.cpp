// SPDX-License-Identifier: GPL-3.0-or-later
// The collation is the program's own, the same on every system: the collation elements of the
// characters of the supported code pages (and of their contractions) from the tables of
// collation_tables.h, compared as the Unicode Collation Algorithm does at the secondary level:
// first the primary weights of both texts, then, when they are equal, the secondary ones. A
// character outside the tables sorts after all of them, by its code point.
#include "platform/collation.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/code_page.h"
#include "platform/collation_tables.h"
#include "platform/unicode_text.h"

namespace kolmar::platform {

namespace {

// Hyphens and apostrophes take part in a comparison only when the texts are equal without
// them, so that "co-op" stays next to "coop" as in the Windows word sort.
bool isLightCharacter(char c) { return c == '-' || c == '\''; }

bool hasLightCharacter(std::string_view text) {
    return std::memchr(text.data(), '-', text.size()) != nullptr ||
           std::memchr(text.data(), '\'', text.size()) != nullptr;
}

std::string_view withoutLightCharacters(std::string_view text, std::string& buffer) {
    buffer.clear();
    for (char c : text)
        if (!isLightCharacter(c)) buffer += c;
    return buffer;
}

// Separates the primary weights of a key from its secondary ones, and the key of the text
// without hyphens and apostrophes from the key of the full text. Every weight byte is above it.
constexpr char kKeySeparator = '\x01';

// The table of a locale: its own name, else the name with its last part cut off ("cs_CZ" ->
// "cs"), down to the root order.
const CollationTable* tailoringOf(std::string locale) {
    const std::span<const CollationTable> tailorings = collationTailorings();
    while (!locale.empty()) {
        for (const CollationTable& table : tailorings)
            if (locale == table.locale) return &table;
        const std::size_t cut = locale.rfind('_');
        locale.erase(cut == std::string::npos ? 0 : cut);
    }
    return nullptr;
}

// Where the elements of each character lie (the tailoring's own, else the root's), and which
// characters begin a contraction: made once for each order, shared by its collators.
struct CharacterIndex {
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    // (1 << 31 for the tailoring's list) | first << 8 | count
    std::vector<std::uint32_t> places = std::vector<std::uint32_t>(0x10000, kNone);
    std::vector<bool> startsContraction = std::vector<bool>(0x10000, false);
    std::size_t longestContraction = 1;
};

const CharacterIndex& characterIndexOf(const CollationTable* tailoring) {
    static std::mutex mutex;
    static std::map<const CollationTable*, std::unique_ptr<CharacterIndex>> made;
    const std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<CharacterIndex>& index = made[tailoring];
    if (index) return *index;
    index = std::make_unique<CharacterIndex>();
    for (const CollationTable* table : {&rootCollation(), tailoring}) {
        if (!table) continue;
        const std::uint32_t own = table == tailoring ? 0x80000000u : 0;
        for (const CollationEntry& entry : table->entries) {
            if (entry.length == 1) {
                index->places[entry.characters[0]] = own | (std::uint32_t{entry.first} << 8) | entry.count;
            } else {
                index->startsContraction[entry.characters[0]] = true;
                index->longestContraction = std::max<std::size_t>(index->longestContraction, entry.length);
            }
        }
    }
    return *index;
}

const CollationEntry* findEntry(const CollationTable& table, std::u16string_view text) {
    const auto at = std::lower_bound(table.entries.begin(), table.entries.end(), text,
                                     [](const CollationEntry& entry, std::u16string_view key) { return entry.text() < key; });
    return at != table.entries.end() && at->text() == text ? &*at : nullptr;
}

// Appends the bytes of a weight that carry it (its trailing zero bytes do not).
void appendWeight(std::uint32_t weight, int bytes, std::string& out) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        const std::uint64_t rest = weight & ((std::uint64_t{1} << (shift + 8)) - 1);
        if (rest == 0) break;
        out += static_cast<char>((weight >> shift) & 0xFF);
    }
}

// Puts each run of combining marks in the order of their combining classes, as canonical
// equivalence does (the order of marks of one class stays).
void putMarksInCanonicalOrder(std::u16string& text) {
    for (std::size_t at = 0; at < text.size();) {
        if (combiningClass(text[at]) == 0) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && combiningClass(text[end]) != 0) ++end;
        std::stable_sort(text.begin() + static_cast<std::ptrdiff_t>(at), text.begin() + static_cast<std::ptrdiff_t>(end),
                         [](char16_t a, char16_t b) { return combiningClass(a) < combiningClass(b); });
        at = end;
    }
}

// Weights of the ASCII characters when the locale orders ASCII texts character by character:
// 0 for a character the collation ignores, from 2 on by the character's primary weight (1 is
// the key separator). Letters that differ only in case have the same weight.
using AsciiWeights = std::array<std::uint8_t, 128>;

// The same weights with hyphen and apostrophe ignored.
AsciiWeights withoutLightCharacters(AsciiWeights weights) {
    weights['-'] = 0;
    weights['\''] = 0;
    return weights;
}

// Compares two ASCII texts by the weights of their characters, ignored ones left out.
int compareByWeights(std::string_view a, std::string_view b, const AsciiWeights& weights) {
    std::size_t i = 0, j = 0;
    for (;;) {
        std::uint8_t wa = 0, wb = 0;
        while (i < a.size() && (wa = weights[static_cast<unsigned char>(a[i++])]) == 0) {
        }
        while (j < b.size() && (wb = weights[static_cast<unsigned char>(b[j++])]) == 0) {
        }
        if (wa != wb) return wa < wb ? -1 : 1;  // the end (0) before any character
        if (wa == 0) return 0;
    }
}

void appendWeights(std::string_view text, const AsciiWeights& weights, std::string& out) {
    for (char c : text)
        if (const std::uint8_t w = weights[static_cast<unsigned char>(c)]) out += static_cast<char>(w);
}

}  // namespace

struct TextCollator::Impl {
    const CollationTable* tailoring = nullptr;  // null: the root order
    const std::uint8_t* firstBytes = nullptr;    // the tailoring's reordering of scripts
    std::uint32_t variableTop = 0;               // the tailoring's, when it ignores punctuation
    const CharacterIndex* index = nullptr;
    // Set when ASCII texts compare character by character (asciiWeights).
    std::optional<AsciiWeights> ascii;
    AsciiWeights asciiWithoutLight{};
    // Work buffers; a collator is used from one thread.
    mutable std::string strippedA;
    mutable std::string strippedB;
    mutable std::u16string units;
    mutable std::vector<CollationElement> elementsA;
    mutable std::vector<CollationElement> elementsB;

    explicit Impl(const std::string& locale)
        : tailoring(tailoringOf(locale)),
          firstBytes(tailoring ? tailoring->firstBytes : nullptr),
          variableTop(tailoring ? tailoring->variableTop : 0),
          index(&characterIndexOf(tailoring)) {
        ascii = asciiWeights();
        if (ascii) asciiWithoutLight = withoutLightCharacters(*ascii);
    }

    // A primary weight where the order's reordering of scripts puts it.
    std::uint32_t moved(std::uint32_t primary) const {
        if (!firstBytes || primary == 0) return primary;
        return (primary & 0x00FFFFFF) | (std::uint32_t{firstBytes[primary >> 24]} << 24);
    }

    // The elements of a character or contraction: the locale's own, else the root's; null when
    // neither table has the text.
    std::span<const CollationElement> lookUp(std::u16string_view text, bool& found) const {
        if (text.size() == 1) {
            const std::uint32_t place = index->places[text[0]];
            found = place != CharacterIndex::kNone;
            if (!found) return {};
            const CollationTable& table = (place & 0x80000000u) ? *tailoring : rootCollation();
            return table.elements.subspan((place >> 8) & 0xFFFF, place & 0xFF);
        }
        for (const CollationTable* table : {tailoring, &rootCollation()}) {
            if (!table) continue;
            if (const CollationEntry* entry = findEntry(*table, text)) {
                found = true;
                return table->elements.subspan(entry->first, entry->count);
            }
        }
        found = false;
        return {};
    }

    // The elements of a text (UTF-16): at each place the longest contraction that begins there,
    // else the character.
    void elementsOf(std::u16string_view text, std::vector<CollationElement>& out) const {
        out.clear();
        bool afterVariable = false;
        for (std::size_t at = 0; at < text.size();) {
            bool found = false;
            std::span<const CollationElement> own;
            std::size_t length =
                index->startsContraction[text[at]] ? std::min(index->longestContraction, text.size() - at) : 1;
            for (; length >= 1; --length) {
                own = lookUp(text.substr(at, length), found);
                if (found) break;
            }
            if (found) {
                for (CollationElement element : own) {
                    if (variableTop != 0) {
                        if (element.primary != 0) afterVariable = element.primary <= variableTop;
                        if (afterVariable) continue;  // ignored
                    }
                    element.primary = moved(element.primary);
                    out.push_back(element);
                }
                at += length;
                continue;
            }
            afterVariable = false;
            // Beyond the tables: after every character of them, by code point.
            char32_t c = text[at++];
            if (c >= 0xD800 && c < 0xDC00 && at < text.size() && text[at] >= 0xDC00 && text[at] < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (text[at++] - 0xDC00);
            out.push_back({0xFE000000u | ((0x03 + ((c >> 14) & 0x7F)) << 16) | ((0x03 + ((c >> 7) & 0x7F)) << 8) |
                               (0x03 + (c & 0x7F)),
                           0x0500});
        }
    }

    // The key of a text: its primary weights, the separator, its secondary weights (backwards
    // where the order compares accents from the end), and a final 0.
    // The elements of a text (UTF-8), its marks in canonical order first where the order asks.
    void elementsOfUtf8(std::string_view utf8, std::vector<CollationElement>& out) const {
        units.clear();
        for (std::size_t pos = 0; pos < utf8.size();) {
            char32_t c = 0xFFFD;
            const std::size_t length = decodeUtf8(utf8, pos, c);
            appendUtf16(units, length == 0 ? 0xFFFD : c);
            pos += length == 0 ? 1 : length;
        }
        if (tailoring && tailoring->normalizes) putMarksInCanonicalOrder(units);
        elementsOf(units, out);
    }

    // The key of a text: its primary weights, the separator, its secondary weights (backwards
    // where the order compares accents from the end), and a final 0.
    void appendKey(std::string_view utf8, std::string& out) const {
        elementsOfUtf8(utf8, elementsA);
        for (const CollationElement& element : elementsA) appendWeight(element.primary, 4, out);
        out += kKeySeparator;
        const auto appendSecondary = [&](const CollationElement& element) { appendWeight(element.secondary, 2, out); };
        if (tailoring && tailoring->backwardsSecondary)
            std::for_each(elementsA.rbegin(), elementsA.rend(), appendSecondary);
        else
            std::for_each(elementsA.begin(), elementsA.end(), appendSecondary);
        out += '\0';
    }

    // Compares two texts as their keys compare: the primary weights (an accent alone has none),
    // then the secondary ones; a text that ends first comes first.
    int compare(std::string_view a, std::string_view b) const {
        if (a == b) return 0;
        elementsOfUtf8(a, elementsA);
        elementsOfUtf8(b, elementsB);
        if (const int primary = compareLevel(elementsA.begin(), elementsA.end(), elementsB.begin(), elementsB.end(),
                                             &CollationElement::primary))
            return primary;
        if (tailoring && tailoring->backwardsSecondary)
            return compareLevel(elementsA.rbegin(), elementsA.rend(), elementsB.rbegin(), elementsB.rend(),
                                &CollationElement::secondary);
        return compareLevel(elementsA.begin(), elementsA.end(), elementsB.begin(), elementsB.end(),
                            &CollationElement::secondary);
    }

    template <typename Iterator, typename Weight>
    static int compareLevel(Iterator a, Iterator aEnd, Iterator b, Iterator bEnd, Weight CollationElement::*weight) {
        for (;;) {
            while (a != aEnd && (*a).*weight == 0) ++a;
            while (b != bEnd && (*b).*weight == 0) ++b;
            if (a == aEnd || b == bEnd) return a == aEnd ? (b == bEnd ? 0 : -1) : 1;
            if ((*a).*weight != (*b).*weight) return (*a).*weight < (*b).*weight ? -1 : 1;
            ++a;
            ++b;
        }
    }

    // The weights by which the order compares ASCII texts, when it does so character by
    // character: no contraction among ASCII characters, no ASCII character of more than one
    // element, every element of them with the secondary weight of a letter, none that is an
    // accent alone. Two ASCII texts then compare as the sequences of their characters' primary
    // weights, ignored characters left out. Empty when the locale orders otherwise (Czech "ch",
    // Danish "aa", ...).
    std::optional<AsciiWeights> asciiWeights() const {
        if (variableTop != 0) return std::nullopt;  // punctuation ignored: not one weight a character
        for (const CollationTable* table : {&rootCollation(), tailoring}) {
            if (!table) continue;
            for (const CollationEntry& entry : table->entries)
                if (entry.length > 1 && std::all_of(entry.characters, entry.characters + entry.length,
                                                    [](char16_t c) { return c < 0x80; }))
                    return std::nullopt;
        }
        bool found = false;
        const std::span<const CollationElement> letter = lookUp(u"a", found);
        if (letter.size() != 1) return std::nullopt;
        std::array<std::uint32_t, 128> primaries{};
        std::vector<std::uint32_t> distinct;
        for (char16_t c = 0; c < 128; ++c) {
            const std::span<const CollationElement> own = lookUp(std::u16string_view(&c, 1), found);
            if (own.size() > 1) return std::nullopt;
            if (own.empty()) continue;
            if (own[0].primary == 0 || own[0].secondary != letter[0].secondary) return std::nullopt;
            primaries[c] = moved(own[0].primary);
            distinct.push_back(primaries[c]);
        }
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        if (distinct.size() > 250) return std::nullopt;
        AsciiWeights weights{};
        for (std::size_t c = 0; c < 128; ++c) {
            if (primaries[c] == 0) continue;
            const auto at = std::lower_bound(distinct.begin(), distinct.end(), primaries[c]);
            weights[c] = static_cast<std::uint8_t>(2 + (at - distinct.begin()));
        }
        return weights;
    }
};

TextCollator::TextCollator(const std::string& icuLocale) : impl_(std::make_unique<Impl>(icuLocale)) {}

std::unique_ptr<TextCollator> TextCollator::copy() const {
    std::unique_ptr<TextCollator> copied(new TextCollator);
    copied->impl_ = std::make_unique<Impl>(*impl_);
    return copied;
}

TextCollator::TextCollator() = default;

TextCollator::~TextCollator() = default;

int TextCollator::compareUtf8(std::string_view a, std::string_view b) const {
    if (impl_->ascii && isAscii(a) && isAscii(b)) {
        const int result = compareByWeights(a, b, impl_->asciiWithoutLight);
        return result != 0 ? result : compareByWeights(a, b, *impl_->ascii);
    }
    const bool lightA = hasLightCharacter(a);
    const bool lightB = hasLightCharacter(b);
    if (!lightA && !lightB) return impl_->compare(a, b);
    std::string_view strippedA = lightA ? withoutLightCharacters(a, impl_->strippedA) : a;
    std::string_view strippedB = lightB ? withoutLightCharacters(b, impl_->strippedB) : b;
    int result = impl_->compare(strippedA, strippedB);
    if (result != 0) return result;
    return impl_->compare(a, b);
}

int TextCollator::compareAnsi(std::string_view a, std::string_view b) const {
    if (isAscii(a) && isAscii(b)) return compareUtf8(a, b);
    return compareUtf8(ansiToUtf8(a), ansiToUtf8(b));
}

std::string TextCollator::sortKeyUtf8(std::string_view text) const {
    std::string out;
    if (hasLightCharacter(text)) {
        std::string stripped;
        impl_->appendKey(withoutLightCharacters(text, stripped), out);
        out.back() = kKeySeparator;  // the first key's terminator
        impl_->appendKey(text, out);
    } else {
        // Both keys are the key of the text itself.
        impl_->appendKey(text, out);
        const std::string key = out;  // with its terminator
        out.back() = kKeySeparator;
        out += key;
    }
    return out;
}

std::string TextCollator::sortKeyAnsi(std::string_view text) const {
    if (isAscii(text)) return sortKeyUtf8(text);
    return sortKeyUtf8(ansiToUtf8(text));
}

bool TextCollator::hasAsciiSortKeys() const { return impl_->ascii.has_value(); }

std::string TextCollator::asciiSortKey(std::string_view text) const {
    assert(hasAsciiSortKeys() && isAscii(text));
    std::string out;
    appendWeights(text, impl_->asciiWithoutLight, out);
    out += kKeySeparator;
    appendWeights(text, *impl_->ascii, out);
    out += '\0';
    return out;
}

std::string TextCollator::asciiIdentityKey(std::string_view text) const {
    // The sort key holds the weights without hyphens and apostrophes, then all weights. Without
    // such characters both halves are the same and the second one alone tells the key; with
    // them, the key is kept whole (it holds the separator, which no weight equals).
    assert(hasAsciiSortKeys() && isAscii(text));
    if (hasLightCharacter(text)) return asciiSortKey(text);
    std::string out;
    appendWeights(text, *impl_->ascii, out);
    return out;
}

const TextCollator& userCollator() {
    static const TextCollator collator(userCollationLocale());
    return collator;
}

std::string icuLocaleForLanguageId(int languageId) {
    struct Entry {
        int id;
        const char* locale;
    };
    // The sort orders a Jet database names (1033 is "General").
    static const Entry table[] = {
        {1033, "en_US"}, {1029, "cs_CZ"}, {1031, "de_DE"}, {1036, "fr_FR"}, {1040, "it_IT"},
        {1034, "es_ES"}, {3082, "es_ES"}, {1045, "pl_PL"}, {1038, "hu_HU"}, {1051, "sk_SK"},
        {1049, "ru_RU"}, {1053, "sv_SE"}, {1030, "da_DK"}, {1043, "nl_NL"}, {1044, "nb_NO"},
        {1035, "fi_FI"}, {1055, "tr_TR"}, {1032, "el_GR"}, {1026, "bg_BG"}, {1050, "hr_HR"},
        {1048, "ro_RO"}, {1060, "sl_SI"}, {1058, "uk_UA"}, {1061, "et_EE"}, {1062, "lv_LV"},
        {1063, "lt_LT"}, {1039, "is_IS"}, {1037, "he_IL"}, {1025, "ar_SA"}, {1054, "th_TH"},
        {1066, "vi_VN"}, {1041, "ja_JP"}, {1042, "ko_KR"}, {2052, "zh_CN"}, {1028, "zh_TW"},
    };
    for (const Entry& entry : table)
        if (entry.id == languageId) return entry.locale;
    return "";
}

}  // namespace kolmar::platform
