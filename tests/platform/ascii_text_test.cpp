// SPDX-License-Identifier: GPL-3.0-or-later
// Letter case and blanks of names, keywords and settings: only ASCII letters change case.

#include "platform/ascii_text.h"

#include <gtest/gtest.h>

namespace kolmar::platform {
namespace {

TEST(AsciiText, OnlyAsciiLettersChangeCase) {
    // "Á" and "á" in Windows-1250 (C1, E1) and a UTF-8 "ř" (C5 99) stay as they are.
    EXPECT_EQ(lowerCase("Navaids_2 \xC1\xC5\x99"), "navaids_2 \xC1\xC5\x99");
    EXPECT_EQ(upperCase("klic-@[`{ \xE1"), "KLIC-@[`{ \xE1");
    EXPECT_TRUE(equalsIgnoringCase("CestaND", "cestand"));
    EXPECT_FALSE(equalsIgnoringCase("\xC1", "\xE1"));
    // '@' and '`' lie next to the letters and are no letters.
    EXPECT_FALSE(equalsIgnoringCase("@", "`"));
    EXPECT_FALSE(equalsIgnoringCase("Main", "Mai"));
}

TEST(AsciiText, TrimmingTakesBlanksAndTabsOnly) {
    EXPECT_EQ(trimBlanks(" \t Data Source \t"), "Data Source");
    EXPECT_EQ(trimBlanks("\r\nvalue\r\n"), "\r\nvalue\r\n");
    EXPECT_EQ(trimBlanks(" \t "), "");
}

}  // namespace
}  // namespace kolmar::platform
