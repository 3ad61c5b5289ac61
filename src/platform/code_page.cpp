// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/code_page.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/ascii_text.h"
#include "platform/code_page_tables.h"
#include "platform/unicode_text.h"

namespace kolmar::platform {

namespace {

// ---------------------------------------------------------------------------------------------
// Choice of the code page

struct LocaleParts {
    std::string language;  // "cs"
    std::string modifier;  // "latin" of "sr_RS@latin"
};

LocaleParts splitLocale(std::string_view name) {
    LocaleParts parts;
    std::size_t end = name.find_first_of("_.@");
    parts.language = lowerCase(name.substr(0, end));
    std::size_t at = name.find('@');
    if (at != std::string_view::npos) parts.modifier = lowerCase(name.substr(at + 1));
    return parts;
}

bool isOneOf(const std::string& value, std::initializer_list<const char*> list) {
    for (const char* item : list)
        if (value == item) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Conversion by the tables of the code pages (code_page_tables.h). A code page without a table
// converts as Windows-1252.

constexpr int kFallbackCodePage = 1252;

const CodePageTable& tableFor(int codePage) {
    if (const CodePageTable* table = codePageTable(codePage)) return *table;
    return *codePageTable(kFallbackCodePage);
}

// The byte of a character of the upper half, or 0 when the code page lacks it.
unsigned char upperByteFor(const CodePageTable& table, char32_t c) {
    if (c >= 0x10000) return 0;
    const auto found = std::lower_bound(table.fromUnicode.begin(), table.fromUnicode.end(), c,
                                        [](const UpperByte& entry, char32_t value) { return entry.character < value; });
    return found != table.fromUnicode.end() && found->character == c ? found->byte : 0;
}

std::atomic<int> overriddenCodePage{0};

int currentCodePage() {
    int code = overriddenCodePage.load(std::memory_order_relaxed);
    return code != 0 ? code : ansiCodePage();
}

}  // namespace

int codePageForLocale(std::string_view localeName) {
    LocaleParts parts = splitLocale(localeName);
    const std::string& language = parts.language;
    const bool latinScript = parts.modifier == "latin";
    const bool cyrillicScript = parts.modifier == "cyrillic";

    // Serbian and Bosnian are written in both scripts; the locale's modifier tells which.
    if (language == "sr") return latinScript ? 1250 : 1251;
    if (language == "bs") return cyrillicScript ? 1251 : 1250;
    // Azeri and Uzbek: Latin by default (Turkish code page), Cyrillic with the modifier.
    if (language == "az" || language == "uz") return cyrillicScript ? 1251 : 1254;

    if (isOneOf(language, {"cs", "pl", "hu", "sk", "sl", "hr", "ro", "sq", "tk"})) return 1250;
    if (isOneOf(language, {"ru", "uk", "be", "bg", "mk", "kk", "ky", "tg", "mn", "tt", "ba", "cv",
                           "os", "ce", "sah", "ab", "av"}))
        return 1251;
    if (language == "el") return 1253;
    if (language == "tr") return 1254;
    if (language == "he" || language == "iw" || language == "yi") return 1255;
    if (isOneOf(language, {"ar", "fa", "ur", "ps", "ug", "sd"})) return 1256;
    if (isOneOf(language, {"et", "lv", "lt"})) return 1257;
    if (language == "vi") return 1258;
    if (language == "th") return 874;
    return 1252;
}

int ansiCodePage() {
#ifdef _WIN32
    // Windows' own ANSI code page, when the program has its table (else as 1252).
    static const int codePage = codePageTable(static_cast<int>(GetACP())) ? static_cast<int>(GetACP()) : kFallbackCodePage;
#else
    static const int codePage = [] {
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* value = std::getenv(variable);
            if (value && *value) return codePageForLocale(value);
        }
        return 1252;
    }();
#endif
    return codePage;
}

void overrideAnsiCodePage(int codePage) { overriddenCodePage.store(codePage, std::memory_order_relaxed); }

std::string utf8ToCodePage(std::string_view utf8, int codePage) {
    if (isAscii(utf8)) return std::string(utf8);
    const CodePageTable& table = tableFor(codePage);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c;
        std::size_t length = decodeUtf8(utf8, pos, c);
        if (length == 0) {
            out += '?';
            ++pos;
            continue;
        }
        pos += length;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const unsigned char byte = upperByteFor(table, c); byte != 0) {
            out += static_cast<char>(byte);
        } else {
            out += '?';
        }
    }
    return out;
}

std::string codePageToUtf8(std::string_view text, int codePage) {
    if (isAscii(text)) return std::string(text);
    const CodePageTable& table = tableFor(codePage);
    std::string out;
    out.reserve(text.size() * 2);
    for (char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x80) {
            out += byte;
            continue;
        }
        const char16_t c = table.toUnicode[value - 0x80];
        appendUtf8(out, c == CodePageTable::kNoCharacter ? U'?' : c);
    }
    return out;
}

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::string utf8ToAnsi(std::string_view utf8) { return utf8ToCodePage(utf8, currentCodePage()); }

std::string ansiToUtf8(std::string_view ansi) { return codePageToUtf8(ansi, currentCodePage()); }

std::string programTextToUtf8(std::string_view text) { return codePageToUtf8(text, kProgramTextCodePage); }

}  // namespace kolmar::platform
