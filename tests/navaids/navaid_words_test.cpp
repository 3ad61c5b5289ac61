// The words of a navaid-file line and their conversion to numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "navaids/navaid_words.h"

namespace kolmar::navaids {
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

TEST(CollapseBlanks, EveryRunBecomesOneBlank) {
    EXPECT_EQ(collapseBlanks("  8   50.0 \t x  "), " 8 50.0 \t x ");
    EXPECT_EQ(collapseBlanks(""), "");
}

TEST(IntegerWord, WholeSignedNumbersInThe32BitRange) {
    struct Case {
        const char* word;
        std::int32_t value;
    };
    const Case cases[] = {
        {"300", 300},          {"-12", -12},           {"+7", 7},
        {"007", 7},            {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},     {"99999999999999999999", 0}, {"", 0},
        {"-", 0},              {"+-1", 0},             {"1.5", 0},
        {"300.", 0},           {"1e3", 0},             {"12a", 0},
        {"\t5", 0},            {"$10", 0},             {"0x10", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(integerWord(c.word), c.value) << '"' << c.word << '"';
}

TEST(DecimalWord, NumbersWithAFullStop) {
    struct Case {
        const char* word;
        double value;
    };
    const Case cases[] = {
        {"50.01234567", 50.01234567},
        {"014.12345678", 14.12345678},
        {"-2.25", -2.25},
        {"+3.5", 3.5},
        {"245", 245.0},
        {".5", 0.5},
        {"2.", 2.0},
        {"1E3", 1000.0},
        {"2.5e-2", 0.025},
        {"-1.5E+2", -150.0},
        {"", 0.0},
        {"1,5", 0.0},
        {"abc", 0.0},
        {".", 0.0},
        {"-", 0.0},
        {"1e", 0.0},
        {"1.2.3", 0.0},
        {"inf", 0.0},
        {"nan", 0.0},
        {"0x1p3", 0.0},
        {"1e400", 0.0},
        {"5\t", 0.0},
        {"--1", 0.0},
    };
    for (const Case& c : cases) EXPECT_EQ(decimalWord(c.word), c.value) << '"' << c.word << '"';
}

TEST(DecimalWord, ReadsToTheNearestDouble) {
    EXPECT_EQ(decimalWord("245.120"), 245.12);
    EXPECT_EQ(decimalWord("0.1"), 0.1);
    EXPECT_EQ(decimalWord("48.36240000"), 48.3624);
}

TEST(TrimControls, DropsBlanksAndControlCharactersAtBothEnds) {
    EXPECT_EQ(trimControls("  \t\x01" "ABCD 25 MM \r\x1f "), "ABCD 25 MM");
    EXPECT_EQ(trimControls("A\tB"), "A\tB");
    EXPECT_EQ(trimControls(" \t "), "");
    EXPECT_EQ(trimControls("\xE9x\xA0"), "\xE9x\xA0");  // bytes above 127 stay
}

}  // namespace
}  // namespace kolmar::navaids
