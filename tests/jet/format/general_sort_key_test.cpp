// SPDX-License-Identifier: GPL-3.0-or-later
// Index keys of texts in Jet 4's General sort order: the bytes of keys worked out by hand from
// the codes of the characters, the order they give, every character of the Windows code pages
// 1250 to 1258 encodable, and the characters of no such code page refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "jet/format/general_sort_codes.h"
#include "jet/format/general_sort_key.h"
#include "platform/code_page.h"
#include "platform/unicode_text.h"
#include "support/case_names.h"

namespace kolmar::jet {
namespace {

format::Bytes keyOf(const std::u16string& text) {
    std::optional<format::Bytes> key = format::generalSortKey(text);
    if (!key) ADD_FAILURE() << "no key for " << platform::utf8FromUtf16(text);
    return key.value_or(format::Bytes{});
}

struct KnownKey {
    const char* name;
    std::u16string text;
    format::Bytes key;
};

void PrintTo(const KnownKey& test, std::ostream* os) { *os << test.name; }

class KnownKeys : public testing::TestWithParam<KnownKey> {};

TEST_P(KnownKeys, AreTheBytesOfTheCodes) { EXPECT_EQ(keyOf(GetParam().text), GetParam().key); }

// 7F, the inline bytes, 01, the extra bytes, 01 01 01 and the unprintable codes, 00.
INSTANTIATE_TEST_SUITE_P(
    Cases, KnownKeys,
    testing::Values(
        KnownKey{"empty", u"", {0x7F, 0x01, 0x00}},
        KnownKey{"letters digits and a blank", u"Ab 1", {0x7F, 0x4A, 0x4C, 0x07, 0x38, 0x01, 0x00}},
        KnownKey{"trailing blanks dropped", u"AB   ", {0x7F, 0x4A, 0x4C, 0x01, 0x00}},
        // Ž: the inline byte of Z, the caron (14) among the extra bytes.
        KnownKey{"Czech waypoint", u"\u017DATEC", {0x7F, 0x78, 0x4A, 0x6D, 0x51, 0x4D, 0x01, 0x14, 0x00}},
        KnownKey{"segment key of a Czech waypoint", u"\u017DATECVDQ  ",
                 {0x7F, 0x78, 0x4A, 0x6D, 0x51, 0x4D, 0x71, 0x4F, 0x68, 0x01, 0x14, 0x00}},
        KnownKey{"accent in lower case", u"\u00E9", {0x7F, 0x51, 0x01, 0x0E, 0x00}},
        // The place of A without an accent (02) before the acute of É (0E).
        KnownKey{"accent on the second letter", u"A\u00C9", {0x7F, 0x4A, 0x51, 0x01, 0x02, 0x0E, 0x00}},
        KnownKey{"combining acute after its letter", u"E\u0301", {0x7F, 0x51, 0x01, 0x0E, 0x00}},
        KnownKey{"sharp s as SS", u"\u00DF", {0x7F, 0x6B, 0x6B, 0x01, 0x00}},
        KnownKey{"slash", u"A/B", {0x7F, 0x4A, 0x1E, 0x4C, 0x01, 0x00}},
        // The hyphen after one character: position 8000 | 7 + 4 * 1, 06, its code 82.
        KnownKey{"hyphen", u"A-B", {0x7F, 0x4A, 0x4C, 0x01, 0x01, 0x01, 0x01, 0x80, 0x0B, 0x06, 0x82, 0x00}},
        KnownKey{"hyphen after an accent", u"\u00C9-A",
                 {0x7F, 0x51, 0x4A, 0x01, 0x0E, 0x01, 0x01, 0x01, 0x80, 0x0B, 0x06, 0x82, 0x00}},
        KnownKey{"en dash first", u"\u2013A", {0x7F, 0x4A, 0x01, 0x01, 0x01, 0x01, 0x80, 0x07, 0x06, 0x89, 0x00}},
        KnownKey{"Cyrillic Io", u"\u0401", {0x7F, 0x79, 0x36, 0x01, 0x13, 0x00}},
        KnownKey{"euro sign", u"\u20AC", {0x7F, 0x35, 0xA1, 0x01, 0x00}},
        KnownKey{"left-to-right mark ignored", u"A\u200EB", {0x7F, 0x4A, 0x4C, 0x01, 0x00}}),
    kolmar::test::ByCaseName());

TEST(GeneralSortKey, KeysOrderTextsAsJetDoes) {
    // Case does not count; an accent weighs after the letter and before any further letter;
    // a hyphen or an apostrophe only after everything else.
    const std::vector<std::u16string> ordered{
        u"",       u"A",      u"AB",           u"A'B",     u"A-B",          u"AC",   u"E",
        u"\u00C9", u"EA",     u"SS\u00C9",     u"SSZ",     u"\u00DF" u"ZA", u"Z",    u"\u017D",
        u"ZA",     u"\u017DA", u"ZB",          u"\u0410",  u"\u05D0",       u"\u0627"};
    std::vector<format::Bytes> keys;
    for (const std::u16string& text : ordered) keys.push_back(keyOf(text));
    for (std::size_t i = 1; i < keys.size(); ++i)
        EXPECT_LT(keys[i - 1], keys[i]) << platform::utf8FromUtf16(ordered[i - 1]) << " before "
                                        << platform::utf8FromUtf16(ordered[i]);
}

TEST(GeneralSortKey, TextsThatJetHoldsEqualHaveOneKey) {
    for (const auto& [a, b] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"abc", u"ABC"},
             {u"\u017Eatec", u"\u017DATEC"},
             {u"STRA\u00DF" u"E", u"STRASSE"},
             {u"\u00C6", u"AE"},
             {u"A\u00B2", u"A2"},
             {u"ABC", u"ABC  "}})
        EXPECT_EQ(keyOf(a), keyOf(b)) << platform::utf8FromUtf16(a);
}

TEST(GeneralSortKey, EveryCharacterOfTheSupportedCodePagesHasAKey) {
    for (int codePage = 1250; codePage <= 1258; ++codePage) {
        for (int byte = 1; byte < 256; ++byte) {
            const std::string text = platform::codePageToUtf8(std::string(1, static_cast<char>(byte)), codePage);
            const std::u16string wide = platform::utf16FromUtf8(text).value();
            EXPECT_TRUE(format::generalSortKey(u"A" + wide + u"B")) << "code page " << codePage << ", byte " << byte;
        }
    }
}

TEST(GeneralSortKey, OnlyTheFirst255CharactersCount) {
    EXPECT_EQ(keyOf(std::u16string(255, u'A') + u"B"), keyOf(std::u16string(255, u'A') + u"C"));
    EXPECT_NE(keyOf(std::u16string(254, u'A') + u"B"), keyOf(std::u16string(254, u'A') + u"C"));
}

TEST(GeneralSortKey, ACharacterOfNoSupportedCodePageHasNoKey) {
    EXPECT_FALSE(format::generalSortKey(u"A\u4E2D"));          // a Chinese character
    EXPECT_FALSE(format::generalSortKey(u"\u0E01"));           // Thai, code page 874
    EXPECT_FALSE(format::generalSortKey(std::u16string{u'A', char16_t(0xD83D)}));  // half of a surrogate pair
}

TEST(GeneralSortCodes, TheBuiltInTableHoldsEveryKindOfCode) {
    using Kind = format::GeneralSortCodes::Kind;
    std::set<Kind> kinds;
    for (char32_t c = 0; c < 0x10000; ++c)
        if (const format::GeneralSortCodes* codes = format::generalSortCodes(static_cast<char16_t>(c))) kinds.insert(codes->kind);
    EXPECT_EQ(kinds, (std::set<Kind>{Kind::Simple, Kind::International, Kind::Unprintable, Kind::Modifier, Kind::Ignored}));
    ASSERT_TRUE(format::generalSortCodes(u'\u017D'));
    EXPECT_EQ(format::generalSortCodes(u'\u017D')->inlineBytes, format::Bytes{0x78});
    EXPECT_EQ(format::generalSortCodes(u'\u017D')->extraBytes, format::Bytes{0x14});
}

}  // namespace
}  // namespace kolmar::jet
