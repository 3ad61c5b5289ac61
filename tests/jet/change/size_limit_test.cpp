// SPDX-License-Identifier: GPL-3.0-or-later
// Jet 4's limit of 2 GiB: a change that would take the file past it is refused, and the bound
// of the pages that rows of a table take, which the creation of keys reckons with, holds for
// tables the changer writes.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>

#include "jet/change/size_limit.h"
#include "jet/change/table_replacement.h"
#include "platform/error.h"
#include "support/jet_support.h"
#include "support/keys_table.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

using test::keyRows;
using test::keysTable;
using jet::test::regionDatabase;

format::Bytes regionImage() {
    const std::string text = kolmar::test::readFile(regionDatabase());
    return format::Bytes(text.begin(), text.end());
}

std::vector<std::u16string> manyKeys(int count) {
    std::vector<std::u16string> keys;
    for (int i = 0; i < count; ++i) {
        const std::string key = "K" + std::to_string(100000 + i);
        keys.emplace_back(key.begin(), key.end());
    }
    return keys;
}

TEST(SizeLimit, TheBoundOfTheRowsPagesHoldsForWrittenTables) {
    const format::Bytes image = regionImage();
    for (int rows : {1, 100, 5000, 100000}) {
        const change::ChangedFile changed = change::replaceTable(image, "/x/nd.mdb", keysTable(), keyRows(manyKeys(rows)), 0);
        const change::ChangedFile empty = change::replaceTable(image, "/x/nd.mdb", keysTable(), {}, 0);
        // The pages the rows took: those the change writes beyond the change without them.
        EXPECT_LE(changed.changedPages.size() - empty.changedPages.size(),
                  change::mostPagesOfRows(keysTable(), static_cast<std::uint64_t>(rows)))
            << rows << " rows";
    }
    EXPECT_EQ(change::mostPagesOfRows(keysTable(), 0), 0u);
}

// The region fixture made sparse up to two pages short of the limit, mapped: a change that
// adds more pages than that and the 422 that its map of free pages lists past its old end
// (pages 90 to 511) is refused.
TEST(SizeLimit, AChangePastTwoGibibytesIsRefused) {
    kolmar::test::TempDir dir;
    const std::filesystem::path file = dir / "nd.mdb";
    std::filesystem::copy_file(regionDatabase(), file);
    const std::uint64_t size = change::kJet4SizeLimit - 2 * format::kPageSize;
    std::filesystem::resize_file(file, size);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    const std::span<const std::uint8_t> image(static_cast<const std::uint8_t*>(mapped), size);
    try {
        (void)change::replaceTable(image, "/x/nd.mdb", keysTable(), keyRows(manyKeys(100000)), 0);
        ADD_FAILURE() << "the file grew past the limit";
    } catch (const Error& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("Cannot change the database '/x/nd.mdb': with table keys it could grow from " +
                                    std::to_string(size) + " to ",
                                0),
                  0u)
            << message;
        EXPECT_NE(message.find(" bytes, past the 2 GiB (2147483648 bytes) that a Jet 4 file may hold"), std::string::npos)
            << message;
    }
    ::munmap(mapped, size);
}

}  // namespace
}  // namespace kolmar::jet
