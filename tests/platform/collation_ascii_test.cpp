// SPDX-License-Identifier: GPL-3.0-or-later
// The quick comparison of ASCII texts: where a locale orders ASCII texts character by
// character, comparisons, ASCII sort keys and ASCII identity keys must give exactly what the
// full collation keys give, for texts of every ASCII character (controls, blanks,
// punctuation, hyphen, apostrophe).

#include "platform/collation.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kolmar::platform {
namespace {

int sign(int value) { return (value > 0) - (value < 0); }

std::vector<std::string> asciiTexts() {
    std::mt19937 random(20131010);
    const std::string frequent = "aAbBcChHzZ09-' .,_";
    std::vector<std::string> texts = {"",     "-",  "'",  "co-op", "coop", "co'op", "cop", "Co-Op",
                                      "a b",  "ab", "a-b", "COOP", "CO-OP", "co--op", "Cop"};
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        const int length = static_cast<int>(random() % 7);
        for (int k = 0; k < length; ++k)
            text += random() % 2 ? frequent[random() % frequent.size()] : static_cast<char>(random() % 128);
        texts.push_back(text);
    }
    return texts;
}

TEST(AsciiCollation, LocalesWithContractionsAmongAsciiLettersTakeTheFullWay) {
    for (const char* locale : {"en_US", "de_DE", "fr_FR", "es_ES", "pl_PL", ""})
        EXPECT_TRUE(TextCollator(locale).hasAsciiSortKeys()) << locale;
    // Czech "ch", Danish "aa", Hungarian "cs", Slovak "ch".
    for (const char* locale : {"cs_CZ", "da_DK", "hu_HU", "sk_SK"})
        EXPECT_FALSE(TextCollator(locale).hasAsciiSortKeys()) << locale;
}

TEST(AsciiCollation, ComparisonsAndKeysAgreeWithTheFullCollationKeys) {
    const std::vector<std::string> texts = asciiTexts();
    for (const char* locale : {"en_US", "de_DE", "sv_SE", "tr_TR", "", "cs_CZ"}) {
        TextCollator collator(locale);
        std::vector<std::string> full, quick, identity;
        for (const std::string& text : texts) {
            full.push_back(collator.sortKeyUtf8(text));
            if (!collator.hasAsciiSortKeys()) continue;
            quick.push_back(collator.asciiSortKey(text));
            identity.push_back(collator.asciiIdentityKey(text));
        }
        int mismatches = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            for (std::size_t j = i + 1; j < std::min(texts.size(), i + 60); ++j) {
                const int expected = sign(full[i].compare(full[j]));
                if (sign(collator.compareUtf8(texts[i], texts[j])) != expected && mismatches++ < 5)
                    ADD_FAILURE() << locale << ": compare '" << texts[i] << "' with '" << texts[j] << "'";
                if (!quick.empty() && sign(quick[i].compare(quick[j])) != expected && mismatches++ < 5)
                    ADD_FAILURE() << locale << ": ASCII keys of '" << texts[i] << "' and '" << texts[j] << "'";
                if (!identity.empty() && (identity[i] == identity[j]) != (expected == 0) && mismatches++ < 5)
                    ADD_FAILURE() << locale << ": ASCII identity keys of '" << texts[i] << "' and '" << texts[j] << "'";
            }
        }
        EXPECT_EQ(mismatches, 0) << locale;
    }
}

TEST(AsciiCollation, HyphensAndApostrophesWeighLessAndCaseNotAtAll) {
    TextCollator collator("en_US");
    ASSERT_TRUE(collator.hasAsciiSortKeys());
    // In order. Texts that differ only in hyphens and apostrophes compare as wholes, where a
    // hyphen comes before a letter; otherwise the light characters do not count.
    const std::vector<std::string> ordered = {"co-op", "coop", "cop", "COPE", "cope-", "co-pes", "copes"};
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_LT(collator.compareUtf8(ordered[i], ordered[i + 1]), 0) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_LT(collator.asciiSortKey(ordered[i]), collator.asciiSortKey(ordered[i + 1])) << ordered[i];
    }
    EXPECT_EQ(collator.compareUtf8("Co-Op", "co-op"), 0);
    EXPECT_EQ(collator.asciiSortKey("Co-Op"), collator.asciiSortKey("co-op"));
    // A key ends with its only zero byte, so that keys of several fields concatenate.
    const std::string key = collator.asciiSortKey("ab\x01-c");
    EXPECT_EQ(key.find('\0'), key.size() - 1);
}

}  // namespace
}  // namespace kolmar::platform
