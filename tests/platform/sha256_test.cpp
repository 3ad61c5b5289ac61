// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 against the examples of the Secure Hash Standard (FIPS 180-4, NIST's example
// computations) and a sum given in pieces of every size, each computed both ways: with the
// processor's SHA instructions (where it has them) and in portable code.

#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>

namespace kolmar::platform {
namespace {

std::string sumOf(const std::string& bytes, Sha256Way way) {
    Sha256 sum(way);
    sum.update(bytes.data(), bytes.size());
    return sum.hex();
}

class Sha256Test : public testing::TestWithParam<Sha256Way> {};

INSTANTIATE_TEST_SUITE_P(Ways, Sha256Test, testing::Values(Sha256Way::Fastest, Sha256Way::Portable),
                         [](const testing::TestParamInfo<Sha256Way>& info) {
                             return info.param == Sha256Way::Fastest ? "Fastest" : "Portable";
                         });

TEST_P(Sha256Test, GivesTheSumsOfTheStandardsExamples) {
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
    for (const auto& c : cases) EXPECT_EQ(sumOf(c.message, GetParam()), c.sum) << c.message.size() << " bytes";
}

TEST_P(Sha256Test, PiecesOfAnySizeGiveTheSumOfTheWhole) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += static_cast<char>((i * 131) & 0xFF);
    const std::string whole = sumOf(bytes, Sha256Way::Portable);
    for (std::size_t piece : {1, 3, 55, 63, 64, 65, 127, 128, 999, 1000}) {
        Sha256 sum(GetParam());
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            sum.update(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(sum.hex(), whole) << piece;
    }
}

TEST_P(Sha256Test, StaysOpenAfterItsSumIsRead) {
    Sha256 sum(GetParam());
    sum.update("ab", 2);
    EXPECT_EQ(sum.hex(), sumOf("ab", Sha256Way::Portable));
    sum.update("c", 1);
    EXPECT_EQ(sum.hex(), sumOf("abc", Sha256Way::Portable));
}

// Many blocks in one piece (which the processor compresses in one go) and bytes of every value.
TEST(Sha256, BothWaysGiveTheSameSumsOverManyBlocks) {
    std::string bytes;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 70000; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>(seed >> 24);
    }
    for (std::size_t length : {std::size_t{64}, std::size_t{640}, std::size_t{6401}, bytes.size()}) {
        const std::string part = bytes.substr(0, length);
        EXPECT_EQ(sumOf(part, Sha256Way::Fastest), sumOf(part, Sha256Way::Portable)) << length;
    }
    if (!Sha256::usesProcessorInstructions()) std::cout << "[ NOTE     ] no SHA instructions: both ways are portable\n";
}

}  // namespace
}  // namespace kolmar::platform
