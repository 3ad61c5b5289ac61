// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Database files as images in memory, for the tests of the change of nd.mdb: the region
// fixture's, a table of an image as the project's reader reads its definition, and the
// damage the tests put into an image (pages marked free that a table uses, a definition
// copied over another).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "jet/format/table_definition.h"
#include "jet/format/page_channel.h"

namespace kolmar::jet::test {

// The bytes of the region fixture's nd.mdb.
format::Bytes regionImage();

// The definition of the table `name` of `image`; throws std::runtime_error when there is none.
format::FileTable tableOf(const format::Bytes& image, const std::string& name);

// Marks `pages` free in the inline map of free pages on page 1 of `image`.
void markFree(format::Bytes& image, const std::vector<std::uint32_t>& pages);

// Copies the definition page of table `from` over that of table `to`.
void copyDefinition(format::Bytes& image, const std::string& from, const std::string& to);

// Writes `image` to `file`.
void writeImage(const std::filesystem::path& file, const format::Bytes& image);

// The values of keys.klic in the file as the project's engine reads them, sorted.
std::vector<std::string> projectKeys(const std::filesystem::path& file);

}  // namespace kolmar::jet::test
