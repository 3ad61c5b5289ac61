// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A usage map of a file being changed given room for pages it cannot hold, as Jet gives it: an
// inline map's window moved where it then holds them, else the map turned into a reference map
// with a bitmap page for each stretch of the file that needs one; a reference map without a
// bitmap page for a stretch that needs one given one. A map row keeps its size: a reference map
// names as many bitmap pages as its row holds, an inline map's window is as wide as its row.
//
// Two kinds of map are given room so: the maps of the pages a table, an index or a long column
// owns (a set bit: a page owned), and the map of free pages on page 1 (a set bit: a page free).
// Where their meanings ask for different room, UsageMapRules says so.

#include <cstdint>
#include <string>
#include <vector>

#include "jet/format/usage_map.h"

namespace kolmar::jet::format {

// What the meaning of a kind of map asks of the room it is given.
struct UsageMapRules {
    // The pages an inline map lists stay listed: a moved window holds them, and a reference map
    // made from the inline one has bitmap pages for their stretches. (Not so for the map of free
    // pages: the pages it marks free below the end of the file are marked anew after the room
    // is given, and those from the end on are free whatever the map says.)
    bool listedPagesStay;
    // Where a moved window or a new bitmap page comes to hold the bits of the pages from the end
    // of the file on, they are set: those pages are free.
    bool setFromTheFileEnd;
    // Another Jet library takes the pages past the window of an inline map of free pages for
    // free, and gives a stretch of a reference map of free pages that has no bitmap page one
    // with every bit set: a moved window reaches the end of the file, and a reference map made
    // from an inline one has a bitmap page for each stretch of the file.
    bool coverTheWholeFile;
    // A reference map has a bitmap page for the first stretch of the file, whether it lists a
    // page there or not: libmdb, which reads the pages of a table from its map, skips the first
    // page of the first stretch with a bitmap page after a first stretch without one.
    bool mapTheFirstStretch;
};

inline constexpr UsageMapRules kOwnedPagesRules{
    .listedPagesStay = true, .setFromTheFileEnd = false, .coverTheWholeFile = false, .mapTheFirstStretch = true};
inline constexpr UsageMapRules kFreePagesRules{
    .listedPagesStay = false, .setFromTheFileEnd = true, .coverTheWholeFile = true, .mapTheFirstStretch = false};

// The pages a map is to be given room for.
struct RoomWanted {
    // Pages whose bits the map is to hold (to set them): in an inline map's window, in a stretch
    // of a reference map with a bitmap page.
    std::vector<std::uint32_t> held;
    // Pages whose bits are to be clear. An inline map holds no bit of the pages before its
    // window, which read clear: they lie before the window's end. A reference map has a bitmap
    // page for their stretches all the same, so that none of them lies in a stretch left to be
    // taken for free.
    std::vector<std::uint32_t> cleared;
};

// The room a map was given.
struct Room {
    // Why the map cannot be given room, in words that follow the map's name ("has no room to
    // name a bitmap page for pages 556512 on"); empty when it was given room.
    std::string refusal;
    // The bitmap pages it took from the file.
    std::uint32_t pagesTaken = 0;
};

// Gives the map `row` of `file` room for `wanted` as `rules` say; its bitmap pages are allocated
// from `file`. The bits of the pages wanted are left to the caller to set or clear. A map that
// cannot be given room (of an unknown kind, cut short, a row too short for the stretches it
// needs, a stretch's entry naming a page that is no bitmap page) is left unchanged.
Room giveRoom(PageFile& file, const UsageMapRow& row, const RoomWanted& wanted, const UsageMapRules& rules);

// Adds `page` to the map of owned pages `row` of `file`, given room first. When the map cannot
// be given room, nothing changes and the result says why (as Room::refusal); empty when added.
std::string addOwnedPage(PageFile& file, const UsageMapRow& row, std::uint32_t page);

}  // namespace kolmar::jet::format
