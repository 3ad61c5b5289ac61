// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ascii_text.h"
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
// Conversion tables of the single-byte code pages, built once from ICU's mapping tables.

constexpr char32_t kUndefined = 0xFFFFFFFF;

struct SingleByteTable {
    std::array<char32_t, 256> toUnicode{};          // kUndefined where the byte has no character
    std::vector<unsigned char> fromUnicode;         // indexed by BMP code point; 0 = none
};

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr openConverter(int codePage) {
    const std::string candidates[] = {"windows-" + std::to_string(codePage),
                                      "cp" + std::to_string(codePage),
                                      "ibm-" + std::to_string(codePage)};
    for (const std::string& name : candidates) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(name.c_str(), &status);
        if (U_SUCCESS(status) && converter) return ConverterPtr(converter);
        if (converter) ucnv_close(converter);
    }
    return nullptr;
}

std::unique_ptr<SingleByteTable> buildSingleByteTable(UConverter* converter) {
    auto table = std::make_unique<SingleByteTable>();
    table->fromUnicode.assign(0x10000, 0);

    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);

    for (int byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        UChar out[4];
        status = U_ZERO_ERROR;
        int32_t length = ucnv_toUChars(converter, out, 4, &in, 1, &status);
        table->toUnicode[byte] = (U_SUCCESS(status) && length == 1) ? out[0] : kUndefined;
    }

    // The characters that convert to a byte and back unchanged: the mapping of the code page
    // without best-fit substitutes.
    USet* set = uset_openEmpty();
    status = U_ZERO_ERROR;
    ucnv_getUnicodeSet(converter, set, UCNV_ROUNDTRIP_SET, &status);
    if (U_SUCCESS(status)) {
        int32_t ranges = uset_getItemCount(set);
        for (int32_t i = 0; i < ranges; ++i) {
            UChar32 start = 0, end = 0;
            UErrorCode itemStatus = U_ZERO_ERROR;
            if (uset_getItem(set, i, &start, &end, nullptr, 0, &itemStatus) != 0) continue;
            for (UChar32 c = start; c <= end && c < 0x10000; ++c) {
                if (c >= 0xD800 && c <= 0xDFFF) continue;
                UChar in = static_cast<UChar>(c);
                char out[4];
                UErrorCode charStatus = U_ZERO_ERROR;
                int32_t length = ucnv_fromUChars(converter, out, 4, &in, 1, &charStatus);
                if (U_SUCCESS(charStatus) && length == 1)
                    table->fromUnicode[c] = static_cast<unsigned char>(out[0]);
            }
        }
    }
    uset_close(set);
    return table;
}

// A code page as the conversions use it: a table for single-byte code pages, else ICU's
// converter name for the (slower) general path.
struct CodePageEntry {
    std::unique_ptr<SingleByteTable> table;
    bool known = false;
};

std::mutex& entriesMutex() {
    static std::mutex mutex;
    return mutex;
}

const CodePageEntry& entryFor(int codePage) {
    // Entries are never removed, so references stay valid for the life of the process.
    static std::map<int, std::unique_ptr<CodePageEntry>> entries;
    std::lock_guard<std::mutex> lock(entriesMutex());
    auto found = entries.find(codePage);
    if (found != entries.end()) return *found->second;
    auto entry = std::make_unique<CodePageEntry>();
    if (ConverterPtr converter = openConverter(codePage)) {
        entry->known = true;
        if (ucnv_getMaxCharSize(converter.get()) == 1) entry->table = buildSingleByteTable(converter.get());
    }
    return *entries.emplace(codePage, std::move(entry)).first->second;
}

// The entry of the last code page used by this thread: the conversions run for every text
// value read from the database, so the common case takes no lock.
const CodePageEntry& cachedEntryFor(int codePage) {
    thread_local int cachedCodePage = -1;
    thread_local const CodePageEntry* cachedEntry = nullptr;
    if (cachedCodePage != codePage || !cachedEntry) {
        cachedEntry = &entryFor(codePage);
        cachedCodePage = codePage;
    }
    return *cachedEntry;
}


void appendUtf8(std::string& out, char32_t c) {
    char bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(c));
    out.append(bytes, static_cast<std::size_t>(length));
}

// Decodes the UTF-8 character at `pos`; returns its length, or 0 when the bytes there do not
// form a well-formed character (overlong forms, surrogates and values above U+10FFFF included).
std::size_t decodeUtf8(std::string_view text, std::size_t pos, char32_t& c) {
    int32_t end = static_cast<int32_t>(pos);
    UChar32 value;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), end, static_cast<int32_t>(text.size()), value);
    if (value < 0) return 0;
    c = static_cast<char32_t>(value);
    return static_cast<std::size_t>(end) - pos;
}

std::string fromUtf8General(std::string_view utf8, int codePage) {
    // UTF-8 to UTF-16 first, with U+FFFD for each malformed byte (it has no mapping and turns
    // into "?" below).
    std::u16string wide;
    wide.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c;
        std::size_t length = decodeUtf8(utf8, pos, c);
        if (length == 0) {
            c = 0xFFFD;
            length = 1;
        }
        pos += length;
        char16_t units[U16_MAX_LENGTH];
        int32_t count = 0;
        U16_APPEND_UNSAFE(units, count, static_cast<UChar32>(c));
        wide.append(units, static_cast<std::size_t>(count));
    }
    ConverterPtr converter = openConverter(codePage);
    if (!converter) return std::string(utf8.size(), '?');
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    status = U_ZERO_ERROR;
    const UChar* source = reinterpret_cast<const UChar*>(wide.data());
    int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, source, static_cast<int32_t>(wide.size()), &status);
    std::string out(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    ucnv_fromUChars(converter.get(), out.data(), needed, source, static_cast<int32_t>(wide.size()), &status);
    return out;
}

std::string toUtf8General(std::string_view text, int codePage) {
    ConverterPtr converter = openConverter(codePage);
    if (!converter) return std::string(text.size(), '?');
    std::u16string wide(text.size() * 2 + 2, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(wide.data()),
                                   static_cast<int32_t>(wide.size()), text.data(),
                                   static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return std::string(text.size(), '?');
    wide.resize(static_cast<std::size_t>(length));
    // A byte without a character in the code page, and a lone surrogate, become "?".
    std::replace(wide.begin(), wide.end(), u'\uFFFD', u'?');
    return utf8FromUtf16(wide, U'?');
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
    static const int codePage = [] {
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* value = std::getenv(variable);
            if (value && *value) return codePageForLocale(value);
        }
        return 1252;
    }();
    return codePage;
}

void overrideAnsiCodePage(int codePage) { overriddenCodePage.store(codePage, std::memory_order_relaxed); }

std::string utf8ToCodePage(std::string_view utf8, int codePage) {
    if (isAscii(utf8)) return std::string(utf8);
    const CodePageEntry& entry = cachedEntryFor(codePage);
    if (!entry.table) return entry.known ? fromUtf8General(utf8, codePage) : fromUtf8General(utf8, 1252);
    const SingleByteTable& table = *entry.table;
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
        } else if (c < 0x10000 && table.fromUnicode[c] != 0) {
            out += static_cast<char>(table.fromUnicode[c]);
        } else {
            out += '?';
        }
    }
    return out;
}

std::string codePageToUtf8(std::string_view text, int codePage) {
    if (isAscii(text)) return std::string(text);
    const CodePageEntry& entry = cachedEntryFor(codePage);
    if (!entry.table) return entry.known ? toUtf8General(text, codePage) : toUtf8General(text, 1252);
    const SingleByteTable& table = *entry.table;
    std::string out;
    out.reserve(text.size() * 2);
    for (char byte : text) {
        char32_t c = table.toUnicode[static_cast<unsigned char>(byte)];
        appendUtf8(out, c == kUndefined ? U'?' : c);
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
