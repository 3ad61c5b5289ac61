// SPDX-License-Identifier: GPL-3.0-or-later
// Blank-delimited words, right-filling and trimming shared by the passes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navdata/text_words.h"

namespace kolmar::navdata {
namespace {

std::vector<std::string> wordsOf(std::string_view line) {
    const LineWords words(line);
    std::vector<std::string> result;
    for (int n = 1; n <= words.count(); ++n) result.emplace_back(words.word(n));
    return result;
}

TEST(LineWords, RunsOfBlanksSeparateLikeOneAndTabsArePartOfWords) {
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"4  50.1   014.2 ", {"4", "50.1", "014.2"}},
        {"   lead", {"lead"}},
        {"a\tb c", {"a\tb", "c"}},
        {"", {}},
        {"     ", {}},
        {"x\r", {"x\r"}},
    };
    for (const Case& c : cases) EXPECT_EQ(wordsOf(c.line), c.words) << '"' << c.line << '"';
}

TEST(LineWords, MissingWordsAreEmpty) {
    const LineWords words("a b");
    EXPECT_EQ(words.word(2), "b");
    EXPECT_EQ(words.word(3), "");
    EXPECT_EQ(words.word(0), "");
    EXPECT_EQ(words.word(27), "");
}

TEST(LineWords, OnlyTheFirst255CharactersCarryWords) {
    const std::string line = std::string(250, ' ') + "abcdefgh ij";
    const LineWords words(line);
    EXPECT_EQ(words.count(), 1);
    EXPECT_EQ(words.word(1), "abcde");
}

TEST(LineWords, KeepsTwentySixWords) {
    std::string line;
    for (int n = 1; n <= 30; ++n) line += "w" + std::to_string(n) + " ";
    const LineWords words(line);
    EXPECT_EQ(words.count(), 26);
    EXPECT_EQ(words.word(26), "w26");
}

// The rows of the X-Plane 11/12 files: the same splitting, with the tab a separator too,
// no limit of length or count, and a CR at the end of the line dropped.
TEST(SplitFields, BlanksAndTabsSeparateAndNothingIsCut) {
    struct Case {
        std::string line;
        std::vector<std::string> fields;
    };
    std::string many;
    for (int n = 1; n <= 30; ++n) many += "w" + std::to_string(n) + " ";
    const std::vector<Case> cases = {
        {"4  50.1 \t014.2 ", {"4", "50.1", "014.2"}},
        {"a\tb c\r", {"a", "b", "c"}},
        {"\t\t", {}},
        {"", {}},
        {std::string(300, ' ') + "far", {"far"}},
    };
    for (const Case& c : cases) {
        const auto fields = splitFields(c.line);
        EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()), c.fields) << '"' << c.line << '"';
    }
    const auto all = splitFields(many);
    ASSERT_EQ(all.size(), 30u);
    EXPECT_EQ(joinFields(all, 27), "w28 w29 w30");
}

TEST(TrimControls, DropsBlanksAndControlCharactersAtBothEnds) {
    EXPECT_EQ(trimControls("  \t\x01" "ABCD 25 MM \r\x1f "), "ABCD 25 MM");
    EXPECT_EQ(trimControls("A\tB"), "A\tB");
    EXPECT_EQ(trimControls(" \t "), "");
    EXPECT_EQ(trimControls("\xE9x\xA0"), "\xE9x\xA0");  // bytes above 127 stay
}

TEST(AppendRightFilled, FillsShortTextsAndLeavesLongOnes) {
    std::string out = "x";
    appendRightFilled(out, "AB", 4);
    appendRightFilled(out, "ABCDE", 4);
    EXPECT_EQ(out, "xAB  ABCDE");
}

}  // namespace
}  // namespace kolmar::navdata
