// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/file/jet_file.h"

#include <stdexcept>

#include "jet/format/catalog.h"
#include "jet/format/table_definition.h"
#include "platform/ascii_text.h"

namespace kolmar::jet::file {

JetFile::JetFile(const std::string& nativePath, const std::string& displayName) : pages_(nativePath, displayName) {
    readTables();
}

JetFile::JetFile(std::span<const std::uint8_t> image, const std::string& displayName) : pages_(image, displayName) {
    readTables();
}

void JetFile::readTables() {
    try {
        catalog_ = format::readCatalogDefinition(pages_);
        format::PageBuffer buffer, mapPage;
        for (const format::CatalogTable& entry : format::userTables(pages_, catalog_))
            tables_.push_back(format::readTableDefinition(pages_, entry.name, entry.definitionPage, buffer, mapPage));
    } catch (const std::out_of_range&) {
        pages_.damaged("its catalog refers beyond the end of a page");
    }
}

format::FileTable JetFile::tableOf(const format::CatalogEntry& entry) {
    format::PageBuffer buffer, mapPage;
    try {
        return format::readTableDefinition(pages_, entry.name, entry.definitionPage(), buffer, mapPage);
    } catch (const std::out_of_range&) {
        pages_.damaged("the definition of its table " + entry.name + " refers beyond the end of a page");
    }
}

const format::FileTable* JetFile::findTable(std::string_view name) const {
    for (const format::FileTable& table : tables_)
        if (platform::equalsIgnoringCase(table.name, name)) return &table;
    return nullptr;
}

}  // namespace kolmar::jet::file
