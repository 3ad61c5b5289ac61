// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The map of free pages on page 1 of a Jet 4 file (jet/format/jet_format.h says how it reads),
// as a change of the file keeps it: the pages the change frees are marked free, every page it
// hands out or appends in use. Where the map cannot hold a page the change marks, it is given
// room first (jet/writer/usage_map_room.h, as the map of free pages asks for it): a new bitmap
// page for that stretch of a reference map; an inline map's window moved to start before the
// pages to mark where the window then still reaches the end of the file, else the map turned
// into a reference map with a bitmap page for each stretch of the file. No reader of the tables
// reads this map; Access reads it when it allocates a page.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jet/format/usage_map.h"

namespace kolmar::jet::format {

class FreePageMap {
public:
    // Reads the map of `file`, named `displayName` in messages; raises kolmar::Error saying the
    // file is damaged when page 1 holds no map of a kind Jet writes.
    FreePageMap(PageFile& file, std::string displayName);

    // The pages below `end` that the map marks free, ascending.
    std::vector<std::uint32_t> freePages(std::uint32_t end) const;
    bool isFree(std::uint32_t page) const;

    // Marks a page free, leaving the map's page unchanged when it is free already; false when
    // the map cannot hold it (outside an inline map's window, or in a stretch of a reference map
    // without a bitmap page).
    bool markFree(std::uint32_t page);
    // Marks a page in use (a page the map cannot hold is in use already).
    void markUsed(std::uint32_t page);

    // Hands the file for reuse (PageFile::reuse) `free`, the pages the map marks free that the
    // change may take (page_ownership.h), and `freed`, the pages the change frees.
    void offerForReuse(std::vector<std::uint32_t> free, const std::vector<std::uint32_t>& freed);
    // After the change: the pages offered that the file did not hand out are free, every other
    // page the file handed out or appended is in use, the map given room for them first (its
    // new bitmap pages allocated from the file like the change's other pages). Raises
    // kolmar::Error refusing the change when the map cannot be given that room (a stretch's
    // entry naming a page that is not a bitmap page, a row too short for the stretches).
    void recordChange();

private:
    [[noreturn]] void refuse(const std::string& why) const;
    // Where a page's flag lies; nothing when the map cannot hold it.
    std::optional<UsageMapBit> locate(std::uint32_t page) const;

    PageFile& file_;
    std::string name_;
    UsageMapRow row_;
};

}  // namespace kolmar::jet::format
