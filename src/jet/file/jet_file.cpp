// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/file/jet_file.h"

#include <stdexcept>

#include "jet/format/catalog_reader.h"
#include "jet/format/table_definition_reader.h"
#include "platform/ascii_text.h"

namespace kolmar::jet::reader {

JetFile::JetFile(const std::string& nativePath, const std::string& displayName) : pages_(nativePath, displayName) {
    readTables();
}

JetFile::JetFile(std::span<const std::uint8_t> image, const std::string& displayName) : pages_(image, displayName) {
    readTables();
}

void JetFile::readTables() {
    try {
        catalog_ = readCatalogDefinition(pages_);
        PageBuffer buffer, mapPage;
        for (const CatalogTable& entry : userTables(pages_, catalog_))
            tables_.push_back(readTableDefinition(pages_, entry.name, entry.definitionPage, buffer, mapPage));
    } catch (const std::out_of_range&) {
        pages_.damaged("its catalog refers beyond the end of a page");
    }
}

FileTable JetFile::tableOf(const CatalogEntry& entry) {
    PageBuffer buffer, mapPage;
    try {
        return readTableDefinition(pages_, entry.name, entry.definitionPage(), buffer, mapPage);
    } catch (const std::out_of_range&) {
        pages_.damaged("the definition of its table " + entry.name + " refers beyond the end of a page");
    }
}

const FileTable* JetFile::findTable(std::string_view name) const {
    for (const FileTable& table : tables_)
        if (platform::equalsIgnoringCase(table.name, name)) return &table;
    return nullptr;
}

}  // namespace kolmar::jet::reader
