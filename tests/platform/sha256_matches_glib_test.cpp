// SPDX-License-Identifier: GPL-3.0-or-later
// The program's SHA-256 gives the sums GLib gave, which the Linux build summed with before:
// for the X-Plane navaid files of the fixtures (the files the program sums) and for texts of
// every length around the block size, with the processor's SHA instructions (where it has
// them) and in portable code. Built on Linux only, where GLib is.

#include <glib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_checksum.h"
#include "platform/sha256.h"
#include "support/test_support.h"

namespace kolmar::platform {
namespace {

std::string glibSum(const std::string& bytes) {
    gchar* text = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                              bytes.size());
    std::string sum = text;
    g_free(text);
    return sum;
}

class Sha256MatchesGlib : public testing::TestWithParam<Sha256Way> {};

INSTANTIATE_TEST_SUITE_P(Ways, Sha256MatchesGlib, testing::Values(Sha256Way::Fastest, Sha256Way::Portable),
                         [](const testing::TestParamInfo<Sha256Way>& info) {
                             return info.param == Sha256Way::Fastest ? "Fastest" : "Portable";
                         });

std::string sumOf(const std::string& bytes, Sha256Way way) {
    Sha256 sum(way);
    sum.update(bytes.data(), bytes.size());
    return sum.hex();
}

TEST_P(Sha256MatchesGlib, ForTheNavaidFilesOfTheFixtures) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::fixture(""))) {
        if (entry.path().extension() != ".dat") continue;
        const std::string bytes = test::readFile(entry.path());
        EXPECT_EQ(sumOf(bytes, GetParam()), glibSum(bytes)) << entry.path();
        if (GetParam() == Sha256Way::Fastest) {
            EXPECT_EQ(sha256OfFile(entry.path().string()), glibSum(bytes));
        }
        ++files;
    }
    EXPECT_GT(files, 5);
}

TEST_P(Sha256MatchesGlib, ForEveryLengthUpToThreeBlocks) {
    std::string bytes;
    for (int length = 0; length <= 200; ++length) {
        ASSERT_EQ(sumOf(bytes, GetParam()), glibSum(bytes)) << length;
        bytes += static_cast<char>(length * 7 + 1);
    }
}

}  // namespace
}  // namespace kolmar::platform
