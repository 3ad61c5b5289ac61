// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file in a folder of its own, rewritten with each input of a fuzz target: the programs
// read their inputs from files by name.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kolmar::fuzz {

class ScratchFile {
public:
    // A new folder under the temporary folder, removed at exit, holding the file `name`.
    explicit ScratchFile(const std::string& name);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Replaces the file's content.
    void write(const std::uint8_t* data, std::size_t size) const;
    const std::string& folder() const { return folder_; }
    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

}  // namespace kolmar::fuzz
