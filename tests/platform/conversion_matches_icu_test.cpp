// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own conversions give the bytes ICU gives, which the Linux build converted with
// before: every byte and every character of every code page the program supports, both ways,
// and UTF-8 and UTF-16 both ways. Built on Linux only, where ICU is.

#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>

#include "platform/code_page.h"
#include "platform/unicode_text.h"

#include "code_page_digests.h"

namespace kolmar::platform {
namespace {

constexpr int kCodePages[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// ICU's converter of a Windows code page, stopping at the first byte or character it lacks.
std::unique_ptr<UConverter, ConverterCloser> icuConverter(int codePage) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(("windows-" + std::to_string(codePage)).c_str(), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << codePage;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return std::unique_ptr<UConverter, ConverterCloser>(converter);
}

// A byte as ICU reads it in the code page, as UTF-8; "?" for a byte without a character.
std::string icuByteToUtf8(UConverter* converter, unsigned char byte) {
    const char in = static_cast<char>(byte);
    UChar out[4];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter, out, 4, &in, 1, &status);
    if (U_FAILURE(status) || length != 1) return "?";
    std::string utf8;
    icu::UnicodeString(out, 1).toUTF8String(utf8);
    return utf8;
}

// The characters that ICU converts into the code page and back unchanged.
class RoundTripSet {
public:
    explicit RoundTripSet(const UConverter* converter) : set_(uset_openEmpty()) {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_getUnicodeSet(converter, set_, UCNV_ROUNDTRIP_SET, &status);
        EXPECT_TRUE(U_SUCCESS(status));
    }
    ~RoundTripSet() { uset_close(set_); }
    RoundTripSet(const RoundTripSet&) = delete;
    RoundTripSet& operator=(const RoundTripSet&) = delete;
    bool contains(UChar32 c) const { return uset_contains(set_, c); }

private:
    USet* set_;
};

// A character as ICU writes it in the code page: its byte when it converts to one byte and
// back (ICU's round-trip set, without best-fit substitutes), else "?".
std::string icuCharacterToByte(UConverter* converter, const RoundTripSet& roundTrip, UChar32 c) {
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    if (!roundTrip.contains(c)) return "?";
    UChar in[2];
    int32_t units = 0;
    U16_APPEND_UNSAFE(in, units, c);
    char out[4];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(converter, out, 4, in, units, &status);
    if (U_FAILURE(status) || length != 1) return "?";
    return std::string(1, out[0]);
}

std::string utf8Of(UChar32 c) {
    std::string utf8;
    icu::UnicodeString(c).toUTF8String(utf8);
    return utf8;
}

TEST(ConversionMatchesIcu, EveryByteOfEveryCodePage) {
    for (int codePage : kCodePages) {
        auto converter = icuConverter(codePage);
        for (int byte = 0; byte < 256; ++byte) {
            const std::string text(1, static_cast<char>(byte));
            ASSERT_EQ(codePageToUtf8(text, codePage), icuByteToUtf8(converter.get(), static_cast<unsigned char>(byte)))
                << "code page " << codePage << ", byte " << byte;
        }
    }
}

TEST(ConversionMatchesIcu, EveryCharacterOfUnicodeIntoEveryCodePage) {
    for (int codePage : kCodePages) {
        auto converter = icuConverter(codePage);
        const RoundTripSet roundTrip(converter.get());
        int converted = 0;
        for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const std::string expected = icuCharacterToByte(converter.get(), roundTrip, c);
            if (expected != "?") ++converted;
            ASSERT_EQ(utf8ToCodePage(utf8Of(c), codePage), expected) << "code page " << codePage << ", U+" << std::hex << c;
        }
        // Each byte that stands for a character was reached from it ("?" stands for itself).
        int bytesWithCharacter = 0;
        for (int byte = 0; byte < 256; ++byte)
            if (byte == '?' || icuByteToUtf8(converter.get(), static_cast<unsigned char>(byte)) != "?") ++bytesWithCharacter;
        EXPECT_EQ(converted + 1, bytesWithCharacter) << codePage;
    }
}

// The sums the suite of each build checks its conversions by are those of ICU's conversions.
TEST(ConversionMatchesIcu, TheSumsOfEveryByteAndCharacter) {
    for (const test::CodePageDigest& digest : test::kCodePageDigests) {
        auto converter = icuConverter(digest.codePage);
        const RoundTripSet roundTrip(converter.get());
        EXPECT_EQ(test::digestOfBytes([&](unsigned char byte) { return icuByteToUtf8(converter.get(), byte); }),
                  digest.bytesToUtf8)
            << digest.codePage;
        EXPECT_EQ(test::digestOfCharacters([&](const std::string&, char32_t c) {
                      return icuCharacterToByte(converter.get(), roundTrip, static_cast<UChar32>(c));
                  }),
                  digest.charactersToCodePage)
            << digest.codePage;
    }
}

// ICU's strict reading of UTF-8; none for text that is not well-formed.
std::optional<std::u16string> icuUtf16FromUtf8(const std::string& utf8) {
    std::u16string units(utf8.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()), &length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    units.resize(static_cast<std::size_t>(length));
    return units;
}

TEST(ConversionMatchesIcu, EverySequenceOfUpToThreeBytesAndFourByteForms) {
    // Every text of one to three bytes with a first byte above ASCII, and the four-byte forms
    // around the edges of the valid range (F0 overlong, F4 above U+10FFFF, F5 and up).
    auto converter = icuConverter(1250);
    const RoundTripSet roundTrip(converter.get());
    // ICU's reading of UTF-8 one character at a time, one "?" for each byte that starts no
    // well-formed character: what the conversion into the code page did with ICU.
    auto icuIntoCodePage = [&](const std::string& utf8) {
        std::string out;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
        for (int32_t pos = 0; pos < static_cast<int32_t>(utf8.size());) {
            const int32_t start = pos;
            UChar32 c;
            U8_NEXT(bytes, pos, static_cast<int32_t>(utf8.size()), c);
            if (c < 0) {
                out += '?';
                pos = start + 1;
            } else {
                out += icuCharacterToByte(converter.get(), roundTrip, c);
            }
        }
        return out;
    };
    std::string text;
    auto check = [&] {
        if (utf16FromUtf8(text) != icuUtf16FromUtf8(text)) {
            ADD_FAILURE() << "UTF-16 of " << testing::PrintToString(text);
            return false;
        }
        if (utf8ToCodePage(text, 1250) != icuIntoCodePage(text)) {
            ADD_FAILURE() << "code page 1250 of " << testing::PrintToString(text);
            return false;
        }
        return true;
    };
    for (int a = 0x80; a < 0x100; ++a) {
        text.assign(1, static_cast<char>(a));
        if (!check()) return;
        for (int b = 0; b < 0x100; ++b) {
            text.assign({static_cast<char>(a), static_cast<char>(b)});
            if (!check()) return;
            if (a < 0xE0 || a > 0xF4) continue;
            for (int c = 0; c < 0x100; ++c) {
                text.assign({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
                if (!check()) return;
            }
        }
    }
    for (int a = 0xF0; a < 0x100; ++a)
        for (int b = 0x70; b < 0xD0; ++b)
            for (int d : {0x3F, 0x80, 0xBF, 0xC0}) {
                text.assign({static_cast<char>(a), static_cast<char>(b), '\x80', static_cast<char>(d)});
                if (!check()) return;
            }
}

TEST(ConversionMatchesIcu, Utf16WithLoneSurrogatesInBothByteOrders) {
    // Random texts drawn mostly from surrogates, so that lone ones, pairs and reversed pairs
    // occur in every position, and an odd last byte now and then.
    std::mt19937 random(21);
    const char16_t pool[] = {u'a', 0x00E9, 0x0158, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00, 0xFFFD, 0xFFFF};
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        const int count = static_cast<int>(random() % 8);
        for (int i = 0; i < count; ++i) {
            const char16_t unit = pool[random() % std::size(pool)];
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        if (random() % 4 == 0) bytes += 'x';
        for (bool little : {true, false}) {
            std::string ordered = bytes;
            if (!little)
                for (std::size_t i = 0; i + 1 < ordered.size(); i += 2) std::swap(ordered[i], ordered[i + 1]);
            // What the program did with ICU: the whole units through ICU's UTF-16 converter, a
            // replacement character for an odd last byte.
            const std::size_t whole = ordered.size() & ~std::size_t{1};
            std::string expected;
            icu::UnicodeString(ordered.data(), static_cast<int32_t>(whole), little ? "UTF-16LE" : "UTF-16BE")
                .toUTF8String(expected);
            if (whole != ordered.size()) expected += "\xEF\xBF\xBD";
            const ByteOrder order = little ? ByteOrder::LittleEndian : ByteOrder::BigEndian;
            ASSERT_EQ(utf8FromUtf16Bytes(ordered, order), expected) << testing::PrintToString(ordered);

            std::u16string units;
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
                units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                               (static_cast<unsigned char>(bytes[i + 1]) << 8));
            std::string icuUtf8(units.size() * 3, '\0');
            int32_t length = 0;
            UErrorCode status = U_ZERO_ERROR;
            u_strToUTF8WithSub(icuUtf8.data(), static_cast<int32_t>(icuUtf8.size()), &length,
                               reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()), '?',
                               nullptr, &status);
            icuUtf8.resize(static_cast<std::size_t>(length));
            ASSERT_EQ(utf8FromUtf16(units, U'?'), icuUtf8);
        }
    }
}

}  // namespace
}  // namespace kolmar::platform
