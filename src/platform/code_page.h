// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ANSI code page of the user's locale, and conversions between it and UTF-8.
// Texts inside the program are byte strings in this code page; UTF-8 is used only at the
// edges (database reading, window, terminal, file names on Linux).

#include <string>
#include <string_view>

namespace kolmar::platform {

// The Windows code page number for a POSIX locale name such as "cs_CZ.UTF-8", chosen the
// way Windows and Wine choose it: cs, pl, hu, sk, sl, hr, ro -> 1250; Cyrillic languages
// -> 1251; Western languages, C and POSIX -> 1252; el -> 1253; tr -> 1254; he -> 1255;
// ar -> 1256; et, lv, lt -> 1257; vi -> 1258.
int codePageForLocale(std::string_view localeName);

// The code page of the user's locale (LC_ALL, else LC_CTYPE, else LANG; on Windows the
// system's ANSI code page), decided once.
int ansiCodePage();

// Replaces the code page used by the conversions below (for tests; 0 restores the user's).
void overrideAnsiCodePage(int codePage);

// Whether every byte is below 0x80: such a text reads the same in UTF-8 and in every code page.
bool isAscii(std::string_view text);

// UTF-8 to the ANSI code page; characters the code page lacks become "?".
std::string utf8ToAnsi(std::string_view utf8);

// The ANSI code page to UTF-8.
std::string ansiToUtf8(std::string_view ansi);

// The same conversions for a given Windows code page: 874 or 1250 to 1258 (code_page_tables.h);
// any other converts as 1252. Bytes that the code page leaves undefined and characters it
// lacks become "?"; malformed UTF-8 gives one "?" per byte that does not form a character.
std::string utf8ToCodePage(std::string_view utf8, int codePage);
std::string codePageToUtf8(std::string_view text, int codePage);

// The code page of the program's own captions, prompts and messages (Czech).
constexpr int kProgramTextCodePage = 1250;

// A caption, prompt or message of the program itself (Windows-1250) to UTF-8.
std::string programTextToUtf8(std::string_view text);

}  // namespace kolmar::platform
