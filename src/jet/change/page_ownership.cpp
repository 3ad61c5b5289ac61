// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/change/page_ownership.h"

#include <algorithm>

#include "jet/format/byte_order.h"
#include "jet/format/data_page.h"
#include "jet/format/table_definition.h"
#include "jet/format/usage_map.h"

namespace kolmar::jet::change {

namespace {

using namespace format;

constexpr std::size_t kTheFile = 0;
// Pages or rows named in a message before the rest are only counted.
constexpr std::size_t kNamedInMessage = 12;

// "26", "26 and 27", "26, 27 and 28" (the first kNamedInMessage, then how many more).
std::string listOf(const std::vector<std::uint32_t>& pages) {
    std::string text;
    const std::size_t shown = std::min(pages.size(), kNamedInMessage);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) text += (i + 1 == shown && shown == pages.size()) ? " and " : ", ";
        text += std::to_string(pages[i]);
    }
    if (shown < pages.size()) text += " and " + std::to_string(pages.size() - shown) + " more";
    return text;
}

std::string pagesWord(std::size_t count) { return count == 1 ? "page " : "pages "; }

}  // namespace

PageOwnership::PageOwnership(format::PageReader& pages, const format::FileTable& catalog,
                             const std::vector<format::CatalogEntry>& entries) {
    names_.push_back("the file itself");
    objectDefinitions_.push_back(0);
    claim(format::kDatabaseDefinitionPage, kTheFile);
    claim(format::kGlobalUsageMapPage, kTheFile);
    // The bitmap pages of a reference map of free pages.
    pages.readPage(format::kGlobalUsageMapPage, buffer_, "the map of free pages");
    format::RowPlace place;
    if (format::findRow(pages.layout(), buffer_, 0, place) && place.end - place.start > format::kReferenceMapPagesOffset &&
        buffer_[place.start] == format::kReferenceUsageMap)
        for (std::uint32_t bitmap : format::referencedBitmapPages(rowBytes(buffer_, place)))
            if (bitmap != 0 && bitmap < pages.pageCount()) claim(bitmap, kTheFile);

    claimTable(pages, catalog);
    for (const format::CatalogEntry& entry : entries) {
        if (!entry.isTable() || entry.definitionPage() == catalog.definitionPage) continue;
        claimTable(pages, format::readTableDefinition(pages, entry.name, entry.definitionPage(), buffer_, mapPage_));
    }
}

void PageOwnership::claimTable(format::PageReader& pages, const format::FileTable& table) {
    const std::size_t object = names_.size();
    names_.push_back("table " + table.name);
    objectDefinitions_.push_back(table.definitionPage);
    definitions_.insert(table.definitionPage);
    for (std::uint32_t page : table.definitionPages) claim(page, object);
    for (std::uint32_t pointer : table.usageMapRows()) claimMap(pages, pointer, object);
}

void PageOwnership::claim(std::uint32_t page, std::size_t object) { pages_[page].owners.insert(object); }

void PageOwnership::claimMap(format::PageReader& pages, std::uint32_t pointer, std::size_t object) {
    // A map pointer into page 0 names no map.
    if (format::pointerPage(pointer) == format::kDatabaseDefinitionPage) return;
    mapRows_[pointer].insert(object);
    pages_[format::pointerPage(pointer)].mapHolders.insert(object);
    const std::string owner = names_[object];
    const format::RowPlace place = format::rowAt(pages, pointer, buffer_, "a usage map of " + owner);
    if (place.end > place.start && buffer_[place.start] == format::kReferenceUsageMap)
        for (std::uint32_t bitmap : format::referencedBitmapPages(rowBytes(buffer_, place)))
            if (bitmap != 0) claim(bitmap, object);
    for (std::uint32_t page : format::usageMapPages(pages, pointer, owner, buffer_, mapPage_)) claim(page, object);
}

bool PageOwnership::belongsOnlyTo(std::uint32_t page, std::uint32_t definitionPage) const {
    const auto found = pages_.find(page);
    if (found == pages_.end()) return false;
    std::set<std::size_t> objects = found->second.owners;
    objects.insert(found->second.mapHolders.begin(), found->second.mapHolders.end());
    return objects.size() == 1 && objectDefinitions_[*objects.begin()] == definitionPage && *objects.begin() != kTheFile;
}

std::string PageOwnership::ownerOf(std::uint32_t page) const {
    const auto found = pages_.find(page);
    if (found == pages_.end()) return {};
    if (found->second.owners.empty()) return "usage maps";
    return names_[*found->second.owners.begin()];
}

std::string PageOwnership::namesOf(const std::set<std::size_t>& objects) const {
    std::string text;
    std::size_t i = 0;
    for (std::size_t object : objects) {
        if (i > 0) text += i + 1 == objects.size() ? " and to " : ", to ";
        text += names_[object];
        ++i;
    }
    return text;
}

std::string PageOwnership::sharedPages() const {
    // Pages (and map rows) grouped by the objects that name them.
    std::map<std::set<std::size_t>, std::vector<std::uint32_t>> pagesOf, rowsOf;
    for (const auto& [page, naming] : pages_) {
        std::set<std::size_t> objects = naming.owners;
        // A page of map rows may hold the maps of many objects, but no object's own page.
        if (!naming.owners.empty()) objects.insert(naming.mapHolders.begin(), naming.mapHolders.end());
        if (objects.size() > 1) pagesOf[objects].push_back(page);
    }
    for (const auto& [pointer, objects] : mapRows_)
        if (objects.size() > 1) rowsOf[objects].push_back(pointer);
    std::string text;
    const auto add = [&](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    for (const auto& [objects, pages] : pagesOf)
        add(pagesWord(pages.size()) + listOf(pages) + (pages.size() == 1 ? " belongs" : " belong") + " to " +
            namesOf(objects));
    for (const auto& [objects, rows] : rowsOf) {
        // "rows 0, 1 and 2 of page 59, row 3 of page 60".
        std::map<std::uint32_t, std::vector<std::uint32_t>> byPage;
        for (std::uint32_t pointer : rows) byPage[format::pointerPage(pointer)].push_back(format::pointerRow(pointer));
        std::string places;
        for (const auto& [page, numbers] : byPage)
            places += (places.empty() ? "" : ", ") + std::string(numbers.size() == 1 ? "row " : "rows ") + listOf(numbers) +
                      " of page " + std::to_string(page);
        add(std::string(rows.size() == 1 ? "the usage map in " : "the usage maps in ") + places +
            (rows.size() == 1 ? " belongs" : " belong") + " to " + namesOf(objects));
    }
    return text;
}

std::vector<std::uint32_t> freePagesToTake(const PageOwnership& ownership, const std::vector<std::uint32_t>& free,
                                           std::span<const std::uint8_t> image, std::uint32_t droppedDefinition,
                                           const std::string& displayName) {
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> owned;  // by owner, in the order of their pages
    std::vector<std::uint32_t> taken;
    const std::size_t pageSize = format::kJet4Layout.pageSize;
    for (std::uint32_t page : free) {
        if (ownership.isOwned(page)) {
            const std::string owner = ownership.ownerOf(page);
            const auto of = std::find_if(owned.begin(), owned.end(), [&](const auto& pages) { return pages.first == owner; });
            (of == owned.end() ? owned.emplace_back(owner, std::vector<std::uint32_t>{}) : *of).second.push_back(page);
            continue;
        }
        if (std::size_t{page} * pageSize + pageSize > image.size()) continue;
        const std::uint8_t* bytes = image.data() + std::size_t{page} * pageSize;
        const std::uint32_t owner = format::get32(bytes + format::kOwnerOffset);
        const bool ofLiveTable = owner != droppedDefinition && ownership.definitionPages().count(owner) > 0;
        if (bytes[0] == format::kDataPage && (ofLiveTable || owner == format::kLongValueOwner)) continue;
        if ((bytes[0] == format::kIndexLeafPage || bytes[0] == format::kIndexNodePage) && ofLiveTable) continue;
        taken.push_back(page);
    }
    if (!owned.empty()) {
        std::string detail;
        for (const auto& [owner, pages] : owned)
            detail += (detail.empty() ? "" : "; ") + listOf(pages) + " (" + owner + ")";
        throw format::damagedFile(displayName, "its map of free pages (page 1) marks free pages that are in use: " + detail);
    }
    return taken;
}

std::string sharedPagesOf(format::PageReader& pages) {
    const format::FileTable catalog = format::readCatalogDefinition(pages);
    return PageOwnership(pages, catalog, format::catalogEntries(pages, catalog)).sharedPages();
}

}  // namespace kolmar::jet::change
