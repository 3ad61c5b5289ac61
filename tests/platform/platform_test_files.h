// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the platform suite's tests of files: the name the platform's functions take for a
// path, and the names in a folder.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include "support/windows_test_files.h"
#endif

namespace kolmar::platform::test_files {

// The name the platform's functions take for a path.
inline std::string nativeOf(const std::filesystem::path& path) {
#ifdef _WIN32
    return test::ansiOf(path);
#else
    return path.string();
#endif
}

// The names in a folder, in order.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kolmar::platform::test_files
