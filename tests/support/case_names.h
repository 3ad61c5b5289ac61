// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names of the cases of parametrised tests: each case says what it is, and the test's name
// and GoogleTest's messages show that instead of the bytes of the parameter.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kolmar::test {

// A phrase as a test name: its words capitalised and joined, other characters left out
// ("key on a memo" gives "KeyOnAMemo"; "LongitudeJustBelowHundred" stays as it is).
std::string caseName(std::string_view phrase);

// Names each case of a parametrised test by its `name` member, for INSTANTIATE_TEST_SUITE_P.
struct ByCaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return caseName(info.param.name);
    }
};

}  // namespace kolmar::test
