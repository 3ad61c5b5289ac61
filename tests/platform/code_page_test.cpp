// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/code_page.h"

#include "code_page_digests.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kolmar::platform {
namespace {

TEST(CodePageForLocale, ChoosesAsWindowsAndWineDo) {
    const struct {
        const char* locale;
        int codePage;
    } cases[] = {
        {"cs_CZ.UTF-8", 1250}, {"cs_CZ", 1250},       {"cs", 1250},          {"pl_PL.UTF-8", 1250},
        {"hu_HU", 1250},       {"sk_SK.utf8", 1250},  {"sl_SI", 1250},       {"hr_HR", 1250},
        {"ro_RO", 1250},       {"ru_RU.UTF-8", 1251}, {"uk_UA", 1251},       {"be_BY", 1251},
        {"bg_BG", 1251},       {"sr_RS", 1251},       {"sr_RS@latin", 1250}, {"sr@latin", 1250},
        {"mk_MK", 1251},       {"kk_KZ", 1251},       {"ky_KG", 1251},       {"tg_TJ", 1251},
        {"mn_MN", 1251},       {"en_US.UTF-8", 1252}, {"de_DE@euro", 1252},  {"fr_FR", 1252},
        {"C", 1252},           {"POSIX", 1252},       {"C.UTF-8", 1252},     {"", 1252},
        {"el_GR", 1253},       {"tr_TR", 1254},       {"he_IL", 1255},       {"ar_EG", 1256},
        {"et_EE", 1257},       {"lv_LV", 1257},       {"lt_LT", 1257},       {"vi_VN", 1258},
        {"CS_cz", 1250},
    };
    for (const auto& c : cases) EXPECT_EQ(codePageForLocale(c.locale), c.codePage) << c.locale;
}

TEST(CodePageConversion, RoundTripsAndMarksMissingCharacters) {
    const struct {
        int codePage;
        const char* utf8;
        const char* ansi;
    } cases[] = {
        {1250, "Přenos Čáp ěšůŠ", "P\xf8" "enos \xc8\xe1p \xec\x9a\xf9\x8a"},
        {1252, "Přenos Čáp", "P?enos ?\xe1p"},
        {1252, "Café €", "Caf\xe9 \x80"},
        {1250, "Café €", "Caf\xe9 \x80"},
        {1251, "Жук", "\xc6\xf3\xea"},
        {1250, "中", "?"},
        {1252, "a中b😀c", "a?b?c"},
        {1253, "Ωμέγα", "\xd9\xec\xdd\xe3\xe1"},
        {1250, "plain ASCII\r\n", "plain ASCII\r\n"},
        {1250, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToCodePage(c.utf8, c.codePage), c.ansi) << c.codePage << " " << c.utf8;
        std::string ansi = c.ansi;
        if (ansi.find('?') == std::string::npos) {
            EXPECT_EQ(codePageToUtf8(ansi, c.codePage), c.utf8) << c.codePage << " " << c.utf8;
        }
    }
}

TEST(CodePageConversion, MalformedUtf8GivesOneMarkPerByte) {
    const struct {
        std::string utf8;
        std::string ansi;
    } cases[] = {
        {"a\xff" "b", "a?b"},
        {"\xc4", "?"},                      // cut-off sequence at the end
        {"\xe2\x82" "A", "??A"},            // cut-off sequence inside
        {"\xc0\xaf", "??"},                 // overlong "/"
        {"\xed\xa0\x80", "???"},            // encoded surrogate
        {"\xf4\x90\x80\x80", "????"},       // above U+10FFFF
        {"\x80\xbf", "??"},                 // lone continuation bytes
        {"\xc3\xa1\xff\xc3\xa1", "\xe1?\xe1"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToCodePage(c.utf8, 1250), c.ansi);
}

TEST(CodePageConversion, EveryByteOfTheSingleByteCodePagesConverts) {
    for (int codePage : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
        std::string all;
        for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
        std::string utf8 = codePageToUtf8(all, codePage);
        std::string back = utf8ToCodePage(utf8, codePage);
        ASSERT_EQ(back.size(), all.size()) << codePage;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (back[i] != '?') {
                EXPECT_EQ(back[i], all[i]) << codePage << " byte " << i + 1;
            }
    }
}

TEST(CodePageConversion, EveryByteAndCharacterConvertsAsIcuDoes) {
    for (const test::CodePageDigest& digest : test::kCodePageDigests) {
        const int codePage = digest.codePage;
        EXPECT_EQ(test::digestOfBytes([&](unsigned char byte) { return codePageToUtf8(std::string(1, byte), codePage); }),
                  digest.bytesToUtf8)
            << codePage;
        EXPECT_EQ(test::digestOfCharacters([&](const std::string& utf8, char32_t) { return utf8ToCodePage(utf8, codePage); }),
                  digest.charactersToCodePage)
            << codePage;
    }
}

TEST(CodePageConversion, AnsiFollowsTheOverride) {
    overrideAnsiCodePage(1250);
    EXPECT_EQ(utf8ToAnsi("Čáp"), "\xc8\xe1p");
    EXPECT_EQ(ansiToUtf8("\xc8\xe1p"), "Čáp");
    overrideAnsiCodePage(1251);
    EXPECT_EQ(utf8ToAnsi("Čáp"), "??p");
    EXPECT_EQ(ansiToUtf8("\xc8"), "И");
    overrideAnsiCodePage(0);
    EXPECT_EQ(utf8ToAnsi("plain"), "plain");
}

#ifndef _WIN32
// POSIX systems: the code page follows the locale's variables (Windows has its own, GetACP).
void setOrUnset(const char* name, const char* value) {
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
}

TEST(AnsiCodePage, ComesFromLcAllThenLcCtypeThenLang) {
    // The code page is decided once per process, so each case runs in a fresh one (the
    // "threadsafe" style starts the test program anew, with the environment set here).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* all;
        const char* ctype;
        const char* lang;
        int expected;
    } cases[] = {
        {"ru_RU.UTF-8", "el_GR", "cs_CZ", 1251},
        {nullptr, "el_GR.UTF-8", "cs_CZ", 1253},
        {"", "", "cs_CZ.UTF-8", 1250},
        {nullptr, nullptr, "tr_TR", 1254},
        {nullptr, nullptr, nullptr, 1252},
        {"C", nullptr, "cs_CZ", 1252},
    };
    std::string saved[3];
    bool had[3];
    const char* names[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (int i = 0; i < 3; ++i) {
        const char* value = std::getenv(names[i]);
        had[i] = value != nullptr;
        if (value) saved[i] = value;
    }
    for (const auto& c : cases) {
        setOrUnset("LC_ALL", c.all);
        setOrUnset("LC_CTYPE", c.ctype);
        setOrUnset("LANG", c.lang);
        EXPECT_EXIT(std::exit(ansiCodePage() == c.expected ? 0 : 1), ::testing::ExitedWithCode(0), "")
            << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " " << (c.lang ? c.lang : "-");
    }
    for (int i = 0; i < 3; ++i) setOrUnset(names[i], had[i] ? saved[i].c_str() : nullptr);
}
#endif

TEST(CodePageConversion, ProgramTextsAreWindows1250) {
    EXPECT_EQ(programTextToUtf8("P\xf8" "enos Airways"), "Přenos Airways");
    EXPECT_EQ(programTextToUtf8("Zadej cestu na datab\xe1zi Wilco"), "Zadej cestu na databázi Wilco");
}

}  // namespace
}  // namespace kolmar::platform
