// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/usage_map_reader.h"

#include "jet/format/data_rows.h"

namespace kolmar::jet::format {

std::vector<std::uint32_t> usageMapPages(PageReader& pages, std::uint32_t pointer, const std::string& owner,
                                         PageBuffer& buffer, PageBuffer& mapPage) {
    const std::string what = "the page list of " + owner;
    const RowPlace place = rowAt(pages, pointer, buffer, what);
    const PageBuffer map(buffer.begin() + static_cast<std::ptrdiff_t>(place.start),
                         buffer.begin() + static_cast<std::ptrdiff_t>(place.end));
    const std::uint32_t pageCount = pages.pageCount();
    std::vector<std::uint32_t> owned;
    auto add = [&](std::uint64_t page) {
        if (page >= pageCount)
            pages.damaged(owner + " lists page " + std::to_string(page) + ", beyond the end of the file (" +
                          std::to_string(pageCount) + " pages; the file is truncated)");
        owned.push_back(static_cast<std::uint32_t>(page));
    };
    if (map.empty()) pages.damaged(what + " is empty");
    if (map[0] == format::kInlineUsageMap) {
        // A bitmap of pages from a first page on.
        if (map.size() < format::kInlineMapBitsOffset) pages.damaged(what + " is cut short");
        const std::uint32_t first = u32(map, format::kInlineMapStartOffset);
        for (std::size_t bit = 0; bit < (map.size() - format::kInlineMapBitsOffset) * 8; ++bit)
            if (map[format::kInlineMapBitsOffset + bit / 8] & (1u << (bit % 8)))
                add(static_cast<std::uint64_t>(first) + bit);
    } else if (map[0] == format::kReferenceUsageMap) {
        // A list of bitmap pages, each covering the pages of its stretch of the file.
        const std::size_t bitsPerPage = format::pagesPerBitmapPage(pages.pageSize());
        for (std::size_t index = 0; format::kReferenceMapPagesOffset + format::kReferenceMapEntrySize * (index + 1) <= map.size(); ++index) {
            const std::uint32_t bitmapPage = u32(map, format::kReferenceMapPagesOffset + format::kReferenceMapEntrySize * index);
            if (bitmapPage == 0) continue;
            pages.readPage(bitmapPage, mapPage, what);
            if (mapPage[0] != format::kUsageMapPage)
                pages.damaged(what + " (page " + std::to_string(bitmapPage) + ") is not a page bitmap");
            for (std::size_t bit = 0; bit < bitsPerPage; ++bit)
                if (mapPage[format::kUsageMapPageBitsOffset + bit / 8] & (1u << (bit % 8)))
                    add(static_cast<std::uint64_t>(index) * bitsPerPage + bit);
        }
    } else {
        pages.damaged(what + " is of an unknown kind " + std::to_string(map[0]));
    }
    return owned;
}

}  // namespace kolmar::jet::format
