// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own collation orders texts as ICU's collators did, which the Linux build
// compared with before its tables: at the secondary level, hyphens and apostrophes weighing
// less than every other character. Texts of the characters of the supported code pages are
// sorted both ways in every order the tables hold and every order a database names, and the
// sorted lists, equal neighbours included, must be the same. Built on Linux only, where ICU is.

#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/code_page_tables.h"
#include "platform/collation.h"
#include "platform/collation_tables.h"
#include "platform/unicode_text.h"

namespace kolmar::platform {
namespace {

constexpr int kCodePages[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

// The characters of a code page (ASCII and its upper half).
std::vector<char16_t> charactersOf(int codePage) {
    std::vector<char16_t> characters;
    for (char16_t c = 1; c < 0x80; ++c) characters.push_back(c);
    for (char16_t c : codePageTable(codePage)->toUnicode)
        if (c != CodePageTable::kNoCharacter) characters.push_back(c);
    return characters;
}

std::string utf8Of(const std::u16string& text) { return utf8FromUtf16(text); }

// Whether a text is in the form ICU compares without normalizing it first (FCD: no combining
// mark after a character whose decomposition ends with a mark of a higher class). The tables do
// not decompose characters: a text of another form may order otherwise in the orders that
// normalize (Arabic, Greek, Hebrew, Vietnamese, ...).
bool isFcd(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* fcd = unorm2_getInstance(nullptr, "nfc", UNORM2_FCD, &status);
    return unorm2_isNormalized(fcd, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                               &status) != 0;
}

// The comparison of the Linux build before the tables: ICU's collator at secondary strength,
// the texts first compared without their hyphens and apostrophes.
class IcuReference {
public:
    explicit IcuReference(const std::string& locale) {
        UErrorCode status = U_ZERO_ERROR;
        collator_ = ucol_open(locale.c_str(), &status);
        ucol_setStrength(collator_, UCOL_SECONDARY);
    }
    ~IcuReference() { ucol_close(collator_); }
    int compare(const std::string& a, const std::string& b) const {
        const auto stripped = [](std::string text) {
            std::erase_if(text, [](char c) { return c == '-' || c == '\''; });
            return text;
        };
        const int first = strcoll(stripped(a), stripped(b));
        return first != 0 ? first : strcoll(a, b);
    }

private:
    int strcoll(const std::string& a, const std::string& b) const {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result = ucol_strcollUTF8(collator_, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                         static_cast<int32_t>(b.size()), &status);
        return result == UCOL_LESS ? -1 : (result == UCOL_EQUAL ? 0 : 1);
    }
    UCollator* collator_ = nullptr;
};

// Sorts the texts by `compare` and gives each its rank (equal texts share one).
template <typename Compare>
std::vector<std::pair<std::string, int>> ranked(std::vector<std::string> texts, const Compare& compare) {
    std::stable_sort(texts.begin(), texts.end(), [&](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
    std::vector<std::pair<std::string, int>> out;
    int rank = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0 && compare(texts[i - 1], texts[i]) != 0) ++rank;
        out.push_back({texts[i], rank});
    }
    return out;
}

// Every character of the code pages alone, every contraction of the tables, and random texts of
// one code page's characters each (as a text of the program is), letters and the code page's
// contractions weighed more.
std::vector<std::string> textsToSort(unsigned seed) {
    std::set<std::string> texts;
    std::vector<std::u16string> pieces;
    for (const CollationTable* table : {&rootCollation()})
        for (const CollationEntry& entry : table->entries) pieces.emplace_back(entry.text());
    for (const CollationTable& table : collationTailorings())
        for (const CollationEntry& entry : table.entries) pieces.emplace_back(entry.text());
    for (const std::u16string& piece : pieces) texts.insert(utf8Of(piece));
    std::mt19937 random(seed);
    for (int codePage : kCodePages) {
        const std::vector<char16_t> characters = charactersOf(codePage);
        std::vector<std::u16string> ownPieces;
        for (const std::u16string& piece : pieces)
            if (std::all_of(piece.begin(), piece.end(), [&](char16_t c) {
                    return std::find(characters.begin(), characters.end(), c) != characters.end();
                }))
                ownPieces.push_back(piece);
        for (int n = 0; n < 400; ++n) {
            std::u16string text;
            const int length = 1 + static_cast<int>(random() % 6);
            for (int i = 0; i < length; ++i) {
                if (random() % 4 == 0 && !ownPieces.empty()) {
                    text += ownPieces[random() % ownPieces.size()];
                } else if (random() % 2 == 0) {
                    text += static_cast<char16_t>(u'a' + random() % 26);
                } else {
                    text += characters[random() % characters.size()];
                }
            }
            if (isFcd(text)) texts.insert(utf8Of(text));
        }
    }
    return {texts.begin(), texts.end()};
}

std::vector<std::string> localesToCheck() {
    std::vector<std::string> locales = {"", "en_US", "C"};
    for (const CollationTable& table : collationTailorings()) locales.push_back(table.locale);
    for (int id : {1033, 1029, 1031, 1036, 1040, 1034, 3082, 1045, 1038, 1051, 1049, 1053, 1030, 1043, 1044, 1035,
                   1055, 1032, 1026, 1050, 1048, 1060, 1058, 1061, 1062, 1063, 1039, 1037, 1025, 1054, 1066, 1041,
                   1042, 2052, 1028})
        locales.push_back(icuLocaleForLanguageId(id));
    std::sort(locales.begin(), locales.end());
    locales.erase(std::unique(locales.begin(), locales.end()), locales.end());
    return locales;
}

TEST(CollationMatchesIcu, EveryOrderSortsTextsAsIcu) {
    const std::vector<std::string> texts = textsToSort(21);
    for (const std::string& locale : localesToCheck()) {
        const IcuReference icu(locale);
        const TextCollator own(locale);
        const auto byIcu = ranked(texts, [&](const std::string& a, const std::string& b) { return icu.compare(a, b); });
        const auto byOwn = ranked(texts, [&](const std::string& a, const std::string& b) { return own.compareUtf8(a, b); });
        std::size_t differ = 0;
        std::string first;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (byIcu[i] == byOwn[i]) continue;
            if (differ++ == 0) first = "at " + std::to_string(i) + ": ICU \"" + byIcu[i].first + "\" (" +
                                       std::to_string(byIcu[i].second) + "), own \"" + byOwn[i].first + "\" (" +
                                       std::to_string(byOwn[i].second) + ")";
        }
        EXPECT_EQ(differ, 0u) << "locale \"" << locale << "\", " << texts.size() << " texts; first difference " << first;
    }
}

TEST(CollationMatchesIcu, SortKeysOrderAsIcu) {
    const std::vector<std::string> texts = textsToSort(7);
    for (const char* locale : {"", "cs_CZ", "sv_SE", "vi_VN", "th_TH"}) {
        const IcuReference icu(locale);
        const TextCollator own(locale);
        for (std::size_t i = 1; i < texts.size(); ++i) {
            const int byKeys = own.sortKeyUtf8(texts[i - 1]).compare(own.sortKeyUtf8(texts[i]));
            const int expected = icu.compare(texts[i - 1], texts[i]);
            ASSERT_EQ((byKeys > 0) - (byKeys < 0), expected) << locale << ": \"" << texts[i - 1] << "\", \"" << texts[i] << "\"";
        }
    }
}

}  // namespace
}  // namespace kolmar::platform
