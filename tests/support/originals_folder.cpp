// SPDX-License-Identifier: GPL-3.0-or-later
// originalsFolder() of test_support.h, apart from test_support.cpp because it takes the data
// library, which the Windows build of the tests does not have.
#include "xplane/original_navaid_file.h"
#include "support/test_support.h"

namespace kolmar::test {

std::filesystem::path originalsFolder(const std::filesystem::path& dataDir, const std::string& folder) {
    navdata::ConversionState state;
    state.DataDir = dataDir.string();
    return xplane::originalsFolder(state, folder);
}

}  // namespace kolmar::test
