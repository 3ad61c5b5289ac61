// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The map of free pages on page 1 of a Jet 4 file (the page's first row): a page whose bit is
// set is free for Jet to allocate. The map is an inline map (a window of pages from a start
// page) or a reference map (bitmap pages, each for its stretch of the file), like the usage
// maps of tables.

#include <cstdint>
#include <optional>
#include <vector>

#include "jet/writer/usage_map.h"

namespace kolmar::jet::writer {

class FreePageMap {
public:
    // Reads the map of `file`; raises kolmar::Error when page 1 holds no map of a known kind.
    explicit FreePageMap(PageFile& file);

    // The pages below `end` that the map marks free, ascending.
    std::vector<std::uint32_t> freePages(std::uint32_t end) const;
    bool isFree(std::uint32_t page) const;

    // Marks a page free, leaving the map's page unchanged when it is free already; false when
    // the map cannot hold it (outside an inline map's window, or in a stretch of a reference map
    // without a bitmap page).
    bool markFree(std::uint32_t page);
    // Marks a page in use (a page the map cannot hold is in use already).
    void markUsed(std::uint32_t page);

private:
    // Where a page's flag lies; nothing when the map cannot hold it.
    std::optional<UsageMapBit> locate(std::uint32_t page) const;
    bool isSet(const UsageMapBit& at) const;

    PageFile& file_;
    std::size_t rowStart_ = 0;
    std::size_t rowEnd_ = 0;
};

}  // namespace kolmar::jet::writer
