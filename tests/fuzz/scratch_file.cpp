// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/scratch_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace kolmar::fuzz {

ScratchFile::ScratchFile(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kolmar-fuzz-XXXXXX").string();
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    if (::mkdtemp(folder.data()) == nullptr) throw std::runtime_error("cannot make a folder for " + name);
    folder_ = folder.data();
    path_ = folder_ + "/" + name;
}

ScratchFile::~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void ScratchFile::write(const std::uint8_t* data, std::size_t size) const {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + path_);
}

}  // namespace kolmar::fuzz
