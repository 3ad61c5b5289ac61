// SPDX-License-Identifier: GPL-3.0-or-later
// The program's SHA-256 gives the sums GLib gave, which the Linux build summed with before:
// for the X-Plane navaid files of the fixtures (the files the program sums) and for texts of
// every length around the block size. Built on Linux only, where GLib is.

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

TEST(Sha256MatchesGlib, ForTheNavaidFilesOfTheFixtures) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::fixture(""))) {
        if (entry.path().extension() != ".dat") continue;
        EXPECT_EQ(sha256OfFile(entry.path().string()), glibSum(test::readFile(entry.path()))) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 5);
}

TEST(Sha256MatchesGlib, ForEveryLengthUpToThreeBlocks) {
    std::string bytes;
    for (int length = 0; length <= 200; ++length) {
        Sha256 sum;
        sum.update(bytes.data(), bytes.size());
        ASSERT_EQ(sum.hex(), glibSum(bytes)) << length;
        bytes += static_cast<char>(length * 7 + 1);
    }
}

}  // namespace
}  // namespace kolmar::platform
