// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion of the words of a navaid-file line to numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "navdata/navaid_words.h"

namespace kolmar::navdata {
namespace {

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


}  // namespace
}  // namespace kolmar::navdata
