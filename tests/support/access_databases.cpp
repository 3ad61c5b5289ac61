// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/access_databases.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "support/test_support.h"

namespace kolmar::jet::test {

namespace {

constexpr const char* kSuffix = ".mdb.gz";

}  // namespace

std::vector<std::string> accessDatabaseNames() {
    std::vector<std::string> names;
    const std::string suffix = kSuffix;
    for (const auto& entry : std::filesystem::directory_iterator(kolmar::test::fixture("access"))) {
        const std::string name = entry.path().filename().string();
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name.substr(0, name.size() - suffix.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

format::Bytes accessDatabase(const std::string& name) {
    const std::filesystem::path path = kolmar::test::fixture("access/" + name + kSuffix);
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) throw std::runtime_error("cannot open " + path.string());
    format::Bytes bytes;
    std::uint8_t chunk[1 << 16];
    int read = 0;
    while ((read = gzread(file, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + read);
    const bool failed = read < 0;
    gzclose(file);
    if (failed) throw std::runtime_error("cannot uncompress " + path.string());
    return bytes;
}

}  // namespace kolmar::jet::test
