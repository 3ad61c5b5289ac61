// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 against the examples of the Secure Hash Standard (FIPS 180-4, NIST's example
// computations) and a sum given in pieces of every size.

#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace kolmar::platform {
namespace {

std::string sumOf(const std::string& bytes) {
    Sha256 sum;
    sum.update(bytes.data(), bytes.size());
    return sum.hex();
}

TEST(Sha256, GivesTheSumsOfTheStandardsExamples) {
    const struct {
        std::string message;
        const char* sum;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 448 bits: padding fills a second block
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    };
    for (const auto& c : cases) EXPECT_EQ(sumOf(c.message), c.sum) << c.message.size() << " bytes";
}

TEST(Sha256, PiecesOfAnySizeGiveTheSumOfTheWhole) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += static_cast<char>((i * 131) & 0xFF);
    const std::string whole = sumOf(bytes);
    for (std::size_t piece : {1, 3, 55, 63, 64, 65, 127, 999}) {
        Sha256 sum;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            sum.update(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(sum.hex(), whole) << piece;
    }
}

TEST(Sha256, StaysOpenAfterItsSumIsRead) {
    Sha256 sum;
    sum.update("ab", 2);
    EXPECT_EQ(sum.hex(), sumOf("ab"));
    sum.update("c", 1);
    EXPECT_EQ(sum.hex(), sumOf("abc"));
}

}  // namespace
}  // namespace kolmar::platform
