// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/file_images.h"

#include <algorithm>
#include <stdexcept>

#include "jet/store/database.h"
#include "jet/format/catalog.h"
#include "jet/format/page_channel.h"
#include "jet/format/table_definition.h"
#include "jet/format/usage_map.h"
#include "support/jet_support.h"
#include "support/test_support.h"

namespace kolmar::jet::test {

format::Bytes regionImage() {
    const std::string text = kolmar::test::readFile(jet::test::regionDatabase());
    return format::Bytes(text.begin(), text.end());
}

format::FileTable tableOf(const format::Bytes& image, const std::string& name) {
    format::PageReader pages(image, "nd.mdb");
    format::PageBuffer buffer, mapPage;
    for (const format::CatalogEntry& entry : format::catalogEntries(pages, format::readCatalogDefinition(pages)))
        if (entry.isTable() && entry.name == name)
            return format::readTableDefinition(pages, name, entry.definitionPage(), buffer, mapPage);
    throw std::runtime_error("the image has no table " + name);
}

void markFree(format::Bytes& image, const std::vector<std::uint32_t>& pages) {
    std::uint8_t* page = image.data() + std::size_t{format::kGlobalUsageMapPage} * format::kPageSize;
    std::uint8_t* map = page + (format::get16(page + format::kLayout.dataPageHeaderSize) & format::kRowOffsetMask);
    if (map[0] != format::kInlineUsageMap) throw std::runtime_error("the map of free pages is not an inline map");
    const std::uint32_t start = format::get32(map + format::kInlineMapStartOffset);
    for (std::uint32_t number : pages) {
        if (number < start || number - start >= format::kInlineMapPages)
            throw std::runtime_error("page " + std::to_string(number) + " lies outside the map's window");
        map[format::kInlineMapBitsOffset + (number - start) / 8] |= static_cast<std::uint8_t>(1u << ((number - start) % 8));
    }
}

void copyDefinition(format::Bytes& image, const std::string& from, const std::string& to) {
    const std::uint32_t source = tableOf(image, from).definitionPage;
    const std::uint32_t target = tableOf(image, to).definitionPage;
    std::copy_n(image.begin() + std::ptrdiff_t{source} * format::kPageSize, format::kPageSize, image.begin() + std::ptrdiff_t{target} * format::kPageSize);
}

void writeImage(const std::filesystem::path& file, const format::Bytes& image) {
    kolmar::test::writeFile(file, std::string(image.begin(), image.end()));
}

std::vector<std::string> projectKeys(const std::filesystem::path& file) {
    Database database;
    jet::test::openFile(database, file.string());
    std::vector<std::string> keys;
    const auto rows = database.selectTable("keys", "klic");
    for (std::size_t r = 0; r < rows->rowCount(); ++r) keys.push_back(std::get<std::string>(rows->value(r, 0)));
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace kolmar::jet::test
