// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Usage maps (jet/format/jet_format.h says how they read): the set of pages a table, an index
// or a long column owns, and the map of free pages on page 1, kept as a row of a data page. An
// inline map (type 0) holds a start page and bits, one per page of its window from the start; a
// reference map (type 1) holds the numbers of bitmap pages (type 0x05), the bits of each
// covering a stretch of the file. The inline form is used when the pages fit its window, as
// Access does.
//
// One map, two meanings: in the map of the pages an object owns a set bit is a page owned, in
// the map of free pages a page free. Both are read, built and given room by the same code;
// where their meanings ask for different room, UsageMapRules says so (kOwnedPagesRules,
// kFreePagesRules).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "jet/format/page_channel.h"

namespace kolmar::jet::format {

inline constexpr std::size_t kUsageMapRowSize = kLayout.usageMapRowSize;
inline constexpr std::uint32_t kInlineMapPages = (kUsageMapRowSize - kInlineMapBitsOffset) * 8;
inline constexpr std::uint32_t kPagesPerMapPage = pagesPerBitmapPage(kPageSize);

// Reading a map row's bytes (of either version's layout).

// The pages an inline map row lists, ascending (the row holds at least its start page).
std::vector<std::uint64_t> inlineMapPages(std::span<const std::uint8_t> row);
// The bitmap pages a reference map row names, one per stretch of the file (0 for a stretch
// without one).
std::vector<std::uint32_t> referencedBitmapPages(std::span<const std::uint8_t> row);

// The pages, ascending, of the usage map in the row `pointer` names; `owner` names the object
// whose map it is ("table Waypoints"). A page beyond the end of the file, a map of an unknown
// kind or a bitmap page that is none are damage. `buffer` and `mapPage` are the caller's.
std::vector<std::uint32_t> usageMapPages(PageReader& pages, std::uint32_t pointer, const std::string& owner,
                                         PageBuffer& buffer, PageBuffer& mapPage);

// Building a map row for a new file.

// The map row for `pages`: inline where a window starting at a multiple of 8 pages holds them,
// else a reference map, whose bitmap pages it allocates in `file`: one for each stretch of the
// file holding a page of them, and one for the first stretch in any case (libmdb skips the first
// page of the first stretch with a bitmap page after a first stretch without one).
Bytes encodeUsageMap(PageFile& file, std::vector<std::uint32_t> pages);

// An inline map with its window starting at `start`, the given pages set (all within the
// window).
Bytes inlineUsageMap(std::uint32_t start, const std::vector<std::uint32_t>& pages);

// Where the window of an inline map of free pages of `windowPages` pages starts for a file of
// `pageCount` pages: half a window before the end of the file (0 in a file the window holds),
// leaving room for the file to grow.
std::uint32_t freeMapWindowStart(std::uint32_t pageCount, std::uint32_t windowPages);

// The bits of a map row of a file being changed.

// A usage map row of a file: on page `page`, the bytes [start, end).
struct UsageMapRow {
    std::uint32_t page = 0;
    std::size_t start = 0;
    std::size_t end = 0;

    std::span<const std::uint8_t> bytes(const PageFile& file) const {
        return std::span<const std::uint8_t>(file.page(page)).subspan(start, end - start);
    }
    // Where a reference map names the bitmap page of a stretch, and whether its row reaches
    // that far.
    std::size_t entryOf(std::uint32_t stretch) const {
        return start + kReferenceMapPagesOffset + kReferenceMapEntrySize * std::size_t{stretch};
    }
    bool namesStretch(std::uint32_t stretch) const { return entryOf(stretch) + kReferenceMapEntrySize <= end; }
    // The pages the window of an inline map of this row holds.
    std::uint64_t windowPages() const { return std::uint64_t{end - start - kInlineMapBitsOffset} * 8; }
};

// Where the bit of a page lies in a usage map row of a file.
struct UsageMapBit {
    std::uint32_t page = 0;  // the page holding it: the row's own page, or a bitmap page
    std::size_t byte = 0;
    unsigned bit = 0;
};

// The bit of `page` in the map `row` of `file`; nothing when the map cannot hold the page
// (outside an inline map's window, in a stretch of a reference map without a bitmap page, a
// map of an unknown kind or cut short).
std::optional<UsageMapBit> usageMapBit(const PageFile& file, const UsageMapRow& row, std::uint32_t page);

bool isSet(const PageFile& file, const UsageMapBit& at);
// Sets or clears a bit, leaving its page unchanged (not given out for change) when the bit is
// as asked already.
void setBit(PageFile& file, const UsageMapBit& at, bool set);

// A map of a file being changed given room for pages it cannot hold, as Jet gives it: an inline
// map's window moved where it then holds them, else the map turned into a reference map with a
// bitmap page for each stretch of the file that needs one; a reference map without a bitmap
// page for a stretch that needs one given one. A map row keeps its size: a reference map names
// as many bitmap pages as its row holds, an inline map's window is as wide as its row.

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

// The map of free pages on page 1 of a Jet 4 file, as a change of the file keeps it: the pages
// the change frees are marked free, every page it hands out or appends in use. Where the map
// cannot hold a page the change marks, it is given room first (kFreePagesRules). No reader of
// the tables reads this map; Access reads it when it allocates a page.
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
    std::optional<UsageMapBit> locate(std::uint32_t page) const { return usageMapBit(file_, row_, page); }

    PageFile& file_;
    std::string name_;
    UsageMapRow row_;
};

}  // namespace kolmar::jet::format
