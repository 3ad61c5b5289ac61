// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SHA-256 sums of every byte and every character of each code page the program supports,
// as ICU 72 converts them (checked against ICU in conversion_matches_icu_test.cpp, on Linux):
// the suite of each build compares its own conversions with them, so that the Windows build,
// which has no ICU, is shown to give the Linux build's bytes.

#include <string>

#include "platform/sha256.h"
#include "platform/unicode_text.h"

namespace kolmar::test {

struct CodePageDigest {
    int codePage;
    const char* bytesToUtf8;           // the UTF-8 of bytes 0 to 255, one after the other
    const char* charactersToCodePage;  // the code page's text of U+0000 to U+10FFFF but surrogates
};

inline constexpr CodePageDigest kCodePageDigests[] = {
    {874,
     "b4929eb52bb27fb0522bade45f94e5b1e0f62b6db21506897452c6bbeffc46b2",
     "263b5d10cbab7e5231dcdce3fa01be59c91fbed54d6091bca747dac277bdd5d3"},
    {1250,
     "03772ed2e875bd125544fe7f243ea9a1dd163a057030970b26d8b6dd4c79a6e5",
     "1f1336814fe5d1603090f6b491cffa817cfd14558647629c17e85fa59cbfaf6a"},
    {1251,
     "b16600cf4e6d1a2d4659b6a2cc96caa5ddc3e103ecfb07c5154d05fd54b174b3",
     "c9c6de3c900cb9f2015b7b0ec89b83e3b42cf2ad9742908c47ef50a4f036397e"},
    {1252,
     "cc916e51644a12e8de4ad160910c171a58621ee5dc3a6da6f8b00f8684085f33",
     "f3610fff35919a9568a48bb4f0a2e2934dc76a6fe62343d7fbca5deb8b50198f"},
    {1253,
     "86fa7a7f524d3289539baf343288c552f08d2b7a478bed9ee946c6b2b0e5c86b",
     "328bbd8851c9e164016c168d317f79906d777ad3d69b07979c7b754575c31157"},
    {1254,
     "4a8e99647c3e28e6a5234ac8b124e5614a3f99dc68ec948fb67da163e210e4f3",
     "cc131358d18dc1d82ed5102adad06fa5b1fc98a759b516286d03de8ca4d10986"},
    {1255,
     "9bf1c64958873d411cba1f296a8fb1e126d231c9bb1de897cdbf899b64526e77",
     "98408ffa6eea21ddf84de11303f88b1d44bcdefc3f46dab4214ad3f8d3ff0978"},
    {1256,
     "6f6e8626197b1b6b280a079d1d842daa09600a39fdb3d1e99596e943c61cc98b",
     "7bc5b7169a7c9a59502962fea3c49650723740478c9b7f5b8b92b22af9aeb12f"},
    {1257,
     "6538fdd5306567b98d98393dd1854d01319ae5e55b79bd99d4baeff14f49afe2",
     "44e7eb5c8c1f7a1020fc2a367eb84aaaaad4fa8a47d20a95c23c7b53511b1b13"},
    {1258,
     "e79b48db126bc71dfcf1723e9f6350af101d1eb494e29d736ecf9530113cd361",
     "da0a3ee342c8b596d62d3c11707a7ebd1fda172f5463c5190e91e6836e245db6"},
};

// The sum of the UTF-8 of each byte 0 to 255 by `byteToUtf8`.
template <class ByteToUtf8>
std::string digestOfBytes(ByteToUtf8&& byteToUtf8) {
    platform::Sha256 sum;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string utf8 = byteToUtf8(static_cast<unsigned char>(byte));
        sum.update(utf8.data(), utf8.size());
    }
    return sum.hex();
}

// The sum of the code page's text of each character (its UTF-8 given to `utf8ToCodePage`).
template <class Utf8ToCodePage>
std::string digestOfCharacters(Utf8ToCodePage&& utf8ToCodePage) {
    platform::Sha256 sum;
    std::string utf8;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        utf8.clear();
        platform::appendUtf8(utf8, c);
        const std::string text = utf8ToCodePage(utf8, c);
        sum.update(text.data(), text.size());
    }
    return sum.hex();
}

}  // namespace kolmar::test
