// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/collation.h"

#include "platform/code_page.h"
#include "platform/error.h"

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uloc.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>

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


// Separates the key of the text without hyphens and apostrophes from the key of the full
// text. Every byte of an ICU sort key after its last level separator (1) is above 1, so the
// pair compares as (first key, then second key).
constexpr char kKeySeparator = '\x01';

// Weights of the ASCII characters when the locale orders ASCII texts character by character:
// 0 for a character the collation ignores, from 2 on by the character's primary weight (1 is
// the key separator). Letters that differ only in case have the same weight.
using AsciiWeights = std::array<std::uint8_t, 128>;

// Does a set of the collator's contractions hold a string made of ASCII alone?
bool holdsAscii(const USet* set) {
    const int32_t count = uset_getItemCount(set);
    std::vector<UChar> text(64);
    for (int32_t item = 0; item < count; ++item) {
        UChar32 start = 0, end = 0;
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = uset_getItem(set, item, &start, &end, text.data(), static_cast<int32_t>(text.size()), &status);
        if (U_FAILURE(status)) return true;  // a string too long to look at counts as ASCII
        if (length == 0) {
            if (start < 0x80) return true;
        } else if (std::all_of(text.begin(), text.begin() + length, [](UChar c) { return c < 0x80; })) {
            return true;
        }
    }
    return false;
}

struct CharacterKey {
    std::string primary;
    std::string rest;
};

// The sort key of a text of at most one character, split at the first level separator.
CharacterKey characterKey(const UCollator* collator, const UChar* text, int32_t textLength) {
    uint8_t key[64];
    const int32_t length = ucol_getSortKey(collator, text, textLength, key, sizeof key);
    std::string bytes(reinterpret_cast<const char*>(key), length > 0 ? static_cast<std::size_t>(length) : 0);
    const std::size_t separator = bytes.find('\x01');
    if (separator == std::string::npos) return {bytes, {}};
    return {bytes.substr(0, separator), bytes.substr(separator)};
}

// The weights by which a collator at secondary strength orders ASCII texts, when it does so
// character by character: no ASCII character expands to several weights or contracts with
// another, punctuation is not shifted to a lower level, case and digit values play no part,
// every character has the same secondary weight and an ignored character is ignored on every
// level. Then two ASCII texts compare as the sequences of their characters' primary weights,
// ignored characters left out. Empty when the locale orders otherwise (Czech "ch", Danish
// "aa", ...).
std::optional<AsciiWeights> asciiWeights(const UCollator* collator) {
    UErrorCode status = U_ZERO_ERROR;
    if (ucol_getAttribute(collator, UCOL_ALTERNATE_HANDLING, &status) != UCOL_NON_IGNORABLE ||
        ucol_getAttribute(collator, UCOL_CASE_LEVEL, &status) != UCOL_OFF ||
        ucol_getAttribute(collator, UCOL_NUMERIC_COLLATION, &status) != UCOL_OFF ||
        ucol_getStrength(collator) != UCOL_SECONDARY || U_FAILURE(status))
        return std::nullopt;

    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, contractions, nullptr, true, &status);
    const bool plain = U_SUCCESS(status) && !holdsAscii(contractions);
    uset_close(contractions);
    if (!plain) return std::nullopt;
    // Each ASCII character gives at most one collation element (none when it is ignored).
    for (UChar c = 0; c < 128; ++c) {
        UCollationElements* elements = ucol_openElements(collator, &c, 1, &status);
        int count = 0;
        while (U_SUCCESS(status) && ucol_next(elements, &status) != UCOL_NULLORDER) ++count;
        ucol_closeElements(elements);
        if (U_FAILURE(status) || count > 1) return std::nullopt;
    }

    std::array<CharacterKey, 128> keys;
    for (UChar c = 0; c < 128; ++c) keys[c] = characterKey(collator, &c, 1);
    const CharacterKey none = characterKey(collator, nullptr, 0);
    const CharacterKey& letter = keys['a'];
    std::vector<std::string> primaries;
    for (const CharacterKey& key : keys) {
        if (key.primary.empty()) {
            // Ignored on the primary level: it must be ignored on the secondary one too.
            if (key.rest != none.rest) return std::nullopt;
        } else {
            if (key.rest != letter.rest) return std::nullopt;
            primaries.push_back(key.primary);
        }
    }
    std::sort(primaries.begin(), primaries.end());
    primaries.erase(std::unique(primaries.begin(), primaries.end()), primaries.end());
    if (primaries.size() > 250) return std::nullopt;
    AsciiWeights weights{};
    for (std::size_t c = 0; c < 128; ++c) {
        if (keys[c].primary.empty()) continue;
        const auto at = std::lower_bound(primaries.begin(), primaries.end(), keys[c].primary);
        weights[c] = static_cast<std::uint8_t>(2 + (at - primaries.begin()));
    }
    return weights;
}

// asciiWeights, found once per locale: looking at the collator's contractions takes some
// milliseconds.
std::optional<AsciiWeights> cachedAsciiWeights(const std::string& icuLocale, const UCollator* collator) {
    static std::mutex mutex;
    static std::map<std::string, std::optional<AsciiWeights>> found;
    const std::lock_guard<std::mutex> lock(mutex);
    auto entry = found.find(icuLocale);
    if (entry == found.end()) entry = found.emplace(icuLocale, asciiWeights(collator)).first;
    return entry->second;
}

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
    UCollator* collator = nullptr;
    // Set when ASCII texts compare character by character (asciiWeights).
    std::optional<AsciiWeights> ascii;
    AsciiWeights asciiWithoutLight{};
    // Work buffers; a collator is used from one thread.
    mutable std::string strippedA;
    mutable std::string strippedB;
    mutable std::vector<UChar> wide;
    mutable std::vector<uint8_t> key;

    int compare(std::string_view a, std::string_view b) const {
        UErrorCode status = U_ZERO_ERROR;
        UCollationResult result = ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                   static_cast<int32_t>(b.size()), &status);
        if (U_FAILURE(status)) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
        return result == UCOL_LESS ? -1 : (result == UCOL_EQUAL ? 0 : 1);
    }

    // Appends the ICU sort key of `text` (its terminating 0 included).
    void appendKey(std::string_view text, std::string& out) const {
        UErrorCode status = U_ZERO_ERROR;
        int32_t wideLength = 0;
        if (wide.size() < text.size() + 1) wide.resize(text.size() + 1);
        u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &wideLength, text.data(),
                             static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
        if (U_FAILURE(status)) wideLength = 0;
        int32_t needed = ucol_getSortKey(collator, wide.data(), wideLength, key.data(),
                                         static_cast<int32_t>(key.size()));
        if (needed > static_cast<int32_t>(key.size())) {
            key.resize(static_cast<std::size_t>(needed));
            needed = ucol_getSortKey(collator, wide.data(), wideLength, key.data(), static_cast<int32_t>(key.size()));
        }
        if (needed <= 0) {
            out += '\0';
            return;
        }
        out.append(reinterpret_cast<const char*>(key.data()), static_cast<std::size_t>(needed));
    }
};

TextCollator::TextCollator(const std::string& icuLocale) : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    impl_->collator = ucol_open(icuLocale.c_str(), &status);
    if (U_FAILURE(status) || !impl_->collator) {
        if (impl_->collator) ucol_close(impl_->collator);
        status = U_ZERO_ERROR;
        impl_->collator = ucol_open("", &status);
    }
    ucol_setStrength(impl_->collator, UCOL_SECONDARY);
    impl_->key.resize(256);
    impl_->ascii = cachedAsciiWeights(icuLocale, impl_->collator);
    if (impl_->ascii) impl_->asciiWithoutLight = withoutLightCharacters(*impl_->ascii);
}

std::unique_ptr<TextCollator> TextCollator::copy() const {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* clone = ucol_clone(impl_->collator, &status);
    if (U_FAILURE(status) || !clone) {
        if (clone) ucol_close(clone);
        throw Error("Cannot copy the collator of the text order.");
    }
    std::unique_ptr<TextCollator> copied(new TextCollator);
    copied->impl_->collator = clone;
    copied->impl_->key.resize(256);
    copied->impl_->ascii = impl_->ascii;
    copied->impl_->asciiWithoutLight = impl_->asciiWithoutLight;
    return copied;
}

TextCollator::TextCollator() : impl_(std::make_unique<Impl>()) {}

TextCollator::~TextCollator() {
    if (impl_ && impl_->collator) ucol_close(impl_->collator);
}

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

std::string userCollationLocale() {
    std::string posix;
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            posix = value;
            break;
        }
    }
    // "cs_CZ.UTF-8", "de_DE@euro", "sr_RS@latin": language and territory, the script from
    // the modifier.
    std::string modifier;
    if (std::size_t at = posix.find('@'); at != std::string::npos) {
        modifier = posix.substr(at + 1);
        posix.erase(at);
    }
    if (std::size_t dot = posix.find('.'); dot != std::string::npos) posix.erase(dot);
    if (posix.empty() || posix == "C" || posix == "POSIX") return "en_US";
    std::string script;
    if (modifier == "latin") script = "Latn";
    if (modifier == "cyrillic") script = "Cyrl";
    if (!script.empty()) {
        std::size_t underscore = posix.find('_');
        std::string language = posix.substr(0, underscore);
        std::string rest = underscore == std::string::npos ? std::string() : posix.substr(underscore);
        posix = language + "_" + script + rest;
    }
    return posix;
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
