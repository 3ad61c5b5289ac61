// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which object of a Jet 4 file each page belongs to, as the file's own structures say it: the
// pages every table of the catalog (system tables too) names (its definition pages, the pages
// holding its usage maps and their bitmap pages, and the pages its maps list: data pages,
// pages with room, index pages, long-value pages), and the pages of the file itself (page 0,
// the map of free pages on page 1 and its bitmap pages). A page of usage map rows holds the
// maps of many objects and belongs to them together; every other page belongs to one object,
// and a usage map row to one object. A page or map row that two objects name is damage.
//
// A change of the file takes a page only when no object owns it (freePagesToTake), and checks
// that no page of the changed file belongs to two objects (sharedPages).

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "jet/format/catalog.h"
#include "jet/format/change_refusal.h"
#include "jet/format/page_channel.h"
#include "platform/error.h"

namespace kolmar::jet::change {

class PageOwnership {
public:
    // Reads what every table of the catalog names; a definition or a usage map that does not
    // read is damage, raised by the reader as such.
    PageOwnership(format::PageReader& pages, const format::FileTable& catalog,
                  const std::vector<format::CatalogEntry>& entries);

    bool isOwned(std::uint32_t page) const { return pages_.count(page) > 0; }
    // Whether the page belongs to the table of that definition page alone.
    bool belongsOnlyTo(std::uint32_t page, std::uint32_t definitionPage) const;
    // The name of an object that the page belongs to ("table Runways", "the file itself"), or
    // "usage maps" for a page of usage map rows; empty when none.
    std::string ownerOf(std::uint32_t page) const;
    // The definition pages of the tables (the first page of each definition).
    const std::set<std::uint32_t>& definitionPages() const { return definitions_; }

    // What two objects name (pages, usage map rows), in words for a message ("page 61 belongs
    // to table Runways and to table keys"); empty when nothing.
    std::string sharedPages() const;

private:
    // The objects that name a page: as a page of their own, or as the page of their usage map
    // rows (which several objects' maps may share).
    struct Naming {
        std::set<std::size_t> owners;
        std::set<std::size_t> mapHolders;
    };
    void claim(std::uint32_t page, std::size_t object);
    void claimMap(format::PageReader& pages, std::uint32_t pointer, std::size_t object);
    void claimTable(format::PageReader& pages, const format::FileTable& table);
    std::string namesOf(const std::set<std::size_t>& objects) const;

    std::vector<std::string> names_;  // of the objects: 0 the file itself, then the tables
    std::vector<std::uint32_t> objectDefinitions_;  // of the objects (0 for the file)
    std::map<std::uint32_t, Naming> pages_;
    std::map<std::uint32_t, std::set<std::size_t>> mapRows_;  // usage map rows by row pointer
    std::set<std::uint32_t> definitions_;
    format::PageBuffer buffer_, mapPage_;
};

// The pages of `free` (those the map of free pages marks free, ascending) that a change of
// `image` may take: none that an object owns, nor one whose own header says it is a data or
// index page of a live table (its owner a definition page of `ownership` other than
// `droppedDefinition`, that of the table whose pages the change frees, 0 when none) or a page
// of long values (which no header names the owner of). Raises damagedFile when the map marks
// free a page that an object owns, naming the pages and their owners.
std::vector<std::uint32_t> freePagesToTake(const PageOwnership& ownership, const std::vector<std::uint32_t>& free,
                                           std::span<const std::uint8_t> image, std::uint32_t droppedDefinition,
                                           const std::string& displayName);

// What two objects of the file that `pages` reads name (PageOwnership::sharedPages); empty
// when nothing. A file that does not read raises the reader's error.
std::string sharedPagesOf(format::PageReader& pages);

}  // namespace kolmar::jet::change
