// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/collation.h"

#include "platform/code_page.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace kolmar::platform {
namespace {

int sign(int value) { return (value > 0) - (value < 0); }

int keyOrder(const std::string& a, const std::string& b) {
    int result = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (result == 0) result = (a.size() > b.size()) - (a.size() < b.size());
    return sign(result);
}

struct Ordered {
    const char* locale;
    const char* before;
    const char* after;
};

TEST(TextCollator, OrdersWords) {
    const Ordered cases[] = {
        {"en_US", "apple", "Banana"},
        {"en_US", "APPLE", "banana"},
        {"en_US", "a", "á"},           // accents weigh more than case
        {"en_US", "ab", "a-z"},        // the hyphen weighs less than the letters
        {"en_US", "ab", "a'z"},        // so does the apostrophe
        {"en_US", "coop", "coopa"},
        {"en_US", "co-op", "coopa"},
        {"en_US", "LKPR24", "LKPR24R"},
        {"en_US", "chata", "hotel"},   // "ch" is c + h in English
        {"cs_CZ", "hotel", "chata"},   // and a letter after "h" in Czech
        {"cs_CZ", "chata", "iglú"},
        {"cs_CZ", "cvrček", "čáp"},    // "č" is a letter after "c"
        {"cs_CZ", "Čáp", "dub"},
        {"cs_CZ", "rys", "řeka"},
        {"cs_CZ", "Řeka", "sova"},
        {"cs_CZ", "sova", "šnek"},
        {"cs_CZ", "zima", "žába"},
        {"", "Zulu", "zz"},
    };
    for (const Ordered& c : cases) {
        TextCollator collator(c.locale);
        EXPECT_LT(collator.compareUtf8(c.before, c.after), 0) << c.locale << ": " << c.before << " < " << c.after;
        EXPECT_GT(collator.compareUtf8(c.after, c.before), 0) << c.locale << ": " << c.after << " > " << c.before;
    }
}

TEST(TextCollator, IgnoresLetterCase) {
    const char* pairs[][2] = {{"abc", "ABC"}, {"Praha VOR-DME", "PRAHA vor-dme"}, {"čáp", "ČÁP"}, {"", ""}};
    for (const char* locale : {"en_US", "cs_CZ", ""}) {
        TextCollator collator(locale);
        for (const auto& pair : pairs) {
            EXPECT_EQ(collator.compareUtf8(pair[0], pair[1]), 0) << locale << ": " << pair[0];
            EXPECT_EQ(collator.sortKeyUtf8(pair[0]), collator.sortKeyUtf8(pair[1])) << locale << ": " << pair[0];
        }
    }
}

TEST(TextCollator, SortKeysAgreeWithCompare) {
    const std::vector<std::string> words = {
        "", " ", "-", "'", "--", "-'", "a", "A", "á", "Á", "a-", "-a", "a'", "'a", "a-b", "ab", "a b", "a-z",
        "az", "co-op", "coop", "co'op", "Co-Op", "coopa", "c", "č", "cz", "Čáp", "čáp", "Cap", "cap", "h", "ch",
        "CH", "Chata", "hotel", "i", "iglú", "r", "ř", "Řeka", "s", "š", "z", "ž", "0", "1", "10", "9", "LKPR24",
        "LKPR24R", "LKPR24L", "OKL", "OK-L", "ok l", "Ω", "Жук", "中", "x\xff", "naïve", "naive",
    };
    for (const char* locale : {"en_US", "cs_CZ", "de_DE", ""}) {
        TextCollator collator(locale);
        std::vector<std::string> keys;
        for (const std::string& word : words) {
            std::string key = collator.sortKeyUtf8(word);
            ASSERT_FALSE(key.empty());
            EXPECT_EQ(key.back(), '\0');
            EXPECT_EQ(key.find('\0'), key.size() - 1) << locale << ": " << word;
            keys.push_back(key);
        }
        for (std::size_t i = 0; i < words.size(); ++i)
            for (std::size_t j = 0; j < words.size(); ++j)
                EXPECT_EQ(keyOrder(keys[i], keys[j]), sign(collator.compareUtf8(words[i], words[j])))
                    << locale << ": \"" << words[i] << "\" vs \"" << words[j] << "\"";
    }
}

TEST(TextCollator, KeysOfSeveralFieldsConcatenate) {
    // Keys of two fields put side by side order first by the first field.
    TextCollator collator("cs_CZ");
    const std::vector<std::pair<std::string, std::string>> records = {
        {"a", "z"}, {"a-", "a"}, {"ab", "a"}, {"A", "b"}, {"", "zz"}, {"-", "a"}};
    for (const auto& x : records)
        for (const auto& y : records) {
            int expected = sign(collator.compareUtf8(x.first, y.first));
            if (expected == 0) expected = sign(collator.compareUtf8(x.second, y.second));
            EXPECT_EQ(keyOrder(collator.sortKeyUtf8(x.first) + collator.sortKeyUtf8(x.second),
                               collator.sortKeyUtf8(y.first) + collator.sortKeyUtf8(y.second)),
                      expected)
                << x.first << "," << x.second << " vs " << y.first << "," << y.second;
        }
}

TEST(TextCollator, AnsiVariantsConvertFirst) {
    overrideAnsiCodePage(1250);
    TextCollator collator("cs_CZ");
    const std::string cap = "\xc8\xe1p";    // "Čáp"
    const std::string cvrcek = "cvr\xe8" "ek";  // "cvrček"
    EXPECT_GT(collator.compareAnsi(cap, cvrcek), 0);
    EXPECT_EQ(collator.compareAnsi(cap, "\xe8\xc1P"), 0);
    EXPECT_EQ(collator.sortKeyAnsi(cap), collator.sortKeyUtf8("Čáp"));
    EXPECT_EQ(collator.compareAnsi("ABC", "abc"), 0);
    overrideAnsiCodePage(0);
}

#ifndef _WIN32
// (On Windows the locale is the user's default locale, not the environment's.)
TEST(UserCollationLocale, ComesFromTheEnvironment) {
    const struct {
        const char* all;
        const char* collate;
        const char* lang;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "cs_CZ.UTF-8", "cs_CZ"},
        {nullptr, "de_DE@euro", "cs_CZ.UTF-8", "de_DE"},
        {"pl_PL.utf8", "de_DE", "cs_CZ", "pl_PL"},
        {"", "", "sv_SE", "sv_SE"},
        {nullptr, nullptr, "C", "en_US"},
        {nullptr, nullptr, "POSIX", "en_US"},
        {nullptr, nullptr, "C.UTF-8", "en_US"},
        {nullptr, nullptr, nullptr, "en_US"},
        {nullptr, nullptr, "sr_RS@latin", "sr_Latn_RS"},
    };
    for (const auto& c : cases) {
        test::ScopedVariable all("LC_ALL", c.all);
        test::ScopedVariable collate("LC_COLLATE", c.collate);
        test::ScopedVariable lang("LANG", c.lang);
        EXPECT_EQ(userCollationLocale(), c.expected) << (c.lang ? c.lang : "(unset)");
    }
}
#endif

TEST(IcuLocaleForLanguageId, MapsWindowsLocaleIds) {
    const struct {
        int id;
        const char* locale;
    } cases[] = {
        {1033, "en_US"}, {1029, "cs_CZ"}, {1031, "de_DE"}, {1036, "fr_FR"}, {1040, "it_IT"}, {1034, "es_ES"},
        {3082, "es_ES"}, {1045, "pl_PL"}, {1038, "hu_HU"}, {1051, "sk_SK"}, {1049, "ru_RU"}, {1053, "sv_SE"},
        {1030, "da_DK"}, {1043, "nl_NL"}, {1044, "nb_NO"}, {1035, "fi_FI"}, {1055, "tr_TR"}, {1032, "el_GR"},
        {0, ""},         {-1, ""},        {99999, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(icuLocaleForLanguageId(c.id), c.locale) << c.id;
}

TEST(TextCollator, UnknownLocaleFallsBackToRoot) {
    TextCollator collator("xx_YY");
    EXPECT_LT(collator.compareUtf8("a", "b"), 0);
    EXPECT_EQ(collator.compareUtf8("a", "A"), 0);
}

}  // namespace
}  // namespace kolmar::platform
