// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 and UTF-16 forms of a text: what Jet 4 files hold and what the edges of the program
// speak.

#include "platform/unicode_text.h"

#include <gtest/gtest.h>

namespace kolmar::platform {
namespace {

TEST(UnicodeText, Utf8AndUtf16GiveEachOtherBack) {
    // "Letiště Ruzyně", a character beyond U+FFFF (a surrogate pair) and a zero character.
    const std::string utf8 = std::string("Leti\xC5\xA1t\xC4\x9B \xF0\x9F\x9B\xA9 ") + '\0' + "x";
    const std::u16string utf16 = std::u16string(u"Leti\u0161t\u011B \U0001F6E9 ") + u'\0' + u"x";
    EXPECT_EQ(utf16FromUtf8(utf8), utf16);
    EXPECT_EQ(utf8FromUtf16(utf16), utf8);
    EXPECT_EQ(utf16FromUtf8(""), std::u16string());
}

TEST(UnicodeText, IllFormedUtf8GivesNoText) {
    for (const char* bad : {"\xC0\x80",           // an overlong zero
                            "\xE0\x9F\xBF",       // an overlong U+07FF
                            "\xED\xA0\x80",       // a surrogate
                            "\xF4\x90\x80\x80",   // beyond U+10FFFF
                            "ab\xC5",             // cut off
                            "\xC5" "a",           // a lead byte without its continuation
                            "\x80"})              // a continuation byte alone
        EXPECT_FALSE(utf16FromUtf8(bad)) << bad;
}

TEST(UnicodeText, LoneSurrogatesBecomeTheSubstitute) {
    const std::u16string units = {u'a', 0xD800, u'b', 0xDC00};
    EXPECT_EQ(utf8FromUtf16(units), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(utf8FromUtf16(units, U'?'), "a?b?");
}

TEST(UnicodeText, Utf16FilesAreKnownByTheirFirstBytes) {
    EXPECT_EQ(utf16ByteOrder(std::string("\xFF\xFEI\0", 4)), ByteOrder::LittleEndian);
    EXPECT_EQ(utf16ByteOrder(std::string("\xFE\xFF\0I", 4)), ByteOrder::BigEndian);
    EXPECT_EQ(utf16ByteOrder(std::string("I\0\r\0", 4)), ByteOrder::LittleEndian);  // no mark
    EXPECT_EQ(utf16ByteOrder(std::string("\0I\0\r", 4)), ByteOrder::BigEndian);
    EXPECT_EQ(utf16ByteOrder("I\r\n810"), std::nullopt);
    EXPECT_EQ(utf16ByteOrder("I"), std::nullopt);
}

TEST(UnicodeText, Utf16BytesDropTheirMarkAndMarkWhatIsBroken) {
    // "Ř" (U+0158), a high surrogate without its partner, and a last odd byte.
    EXPECT_EQ(utf8FromUtf16Bytes(std::string("\xFF\xFEI\0X\x01", 6), ByteOrder::LittleEndian), "I\xC5\x98");
    EXPECT_EQ(utf8FromUtf16Bytes(std::string("\0I\xD8\0\0J", 6), ByteOrder::BigEndian), "I\xEF\xBF\xBDJ");
    EXPECT_EQ(utf8FromUtf16Bytes(std::string("I\0J", 3), ByteOrder::LittleEndian), "I\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kolmar::platform
