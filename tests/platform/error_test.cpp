// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/error.h"

#include <gtest/gtest.h>

namespace kolmar {
namespace {

TEST(MessageForDisplay, AddsFullStopUnlessPresent) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Cannot open file a.dat", "Cannot open file a.dat."},
        {"File not found.", "File not found."},
        {"Stream read error", "Stream read error."},
        {"Ends with blank ", "Ends with blank ."},
        {"", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(messageForDisplay(c.message), c.shown) << c.message;
}

}  // namespace
}  // namespace kolmar
