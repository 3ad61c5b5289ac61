// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/writer/free_page_map.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "jet/writer/change_refusal.h"

namespace kolmar::jet::writer {

FreePageMap::FreePageMap(PageFile& file, std::string displayName)
    : file_(file), name_(std::move(displayName)) {
    const Page& page = std::as_const(file).page(kGlobalUsageMapPage);
    if (page[0] != kDataPage || get16(page.data() + kLayout.rowCountOffset) == 0) refuse("holds no rows");
    rowStart_ = get16(page.data() + kLayout.dataPageHeaderSize) & kRowOffsetMask;
    rowEnd_ = kPageSize;
    if (rowStart_ < kLayout.dataPageHeaderSize + 2 || rowStart_ + kInlineMapBitsOffset > rowEnd_) refuse("lies outside its page");
    if (page[rowStart_] != kInlineUsageMap && page[rowStart_] != kReferenceUsageMap)
        refuse("is of an unknown kind " + std::to_string(page[rowStart_]));
}

void FreePageMap::refuse(const std::string& why) const { throw changeRefusal(name_, "its map of free pages (page 1) " + why); }

std::optional<UsageMapBit> FreePageMap::locate(std::uint32_t page) const {
    return usageMapBit(file_, kGlobalUsageMapPage, rowStart_, rowEnd_, page);
}

bool FreePageMap::isSet(const UsageMapBit& at) const {
    return (std::as_const(file_).page(at.page)[at.byte] >> at.bit) & 1;
}

bool FreePageMap::isInline() const { return std::as_const(file_).page(kGlobalUsageMapPage)[rowStart_] == kInlineUsageMap; }

bool FreePageMap::isFree(std::uint32_t page) const {
    const std::optional<UsageMapBit> at = locate(page);
    return at && isSet(*at);
}

std::vector<std::uint32_t> FreePageMap::freePages(std::uint32_t end) const {
    std::vector<std::uint32_t> pages;
    for (std::uint32_t page = 0; page < end; ++page)
        if (isFree(page)) pages.push_back(page);
    return pages;
}

bool FreePageMap::markFree(std::uint32_t page) {
    const std::optional<UsageMapBit> at = locate(page);
    if (!at) return false;
    if (!isSet(*at)) file_.page(at->page)[at->byte] |= static_cast<std::uint8_t>(1u << at->bit);
    return true;
}

void FreePageMap::markUsed(std::uint32_t page) {
    const std::optional<UsageMapBit> at = locate(page);
    if (at && isSet(*at)) file_.page(at->page)[at->byte] &= static_cast<std::uint8_t>(~(1u << at->bit));
}

void FreePageMap::offerForReuse(const std::vector<std::uint32_t>& freed) {
    std::vector<std::uint32_t> pages = freePages(file_.pageCount());
    pages.insert(pages.end(), freed.begin(), freed.end());
    file_.reuse(std::move(pages));
}

void FreePageMap::recordChange() {
    makeRoom();
    const std::vector<std::uint32_t>& unused = file_.unusedFreePages();
    const std::set<std::uint32_t> left(unused.begin(), unused.end());
    // The changed pages are those handed out (the appended ones among them) and those given out
    // for change, which were in use already.
    for (std::uint32_t page : file_.changedPages())
        if (!left.count(page)) markUsed(page);
    for (std::uint32_t page : left)
        if (!markFree(page)) throw std::logic_error("the map of free pages has no room for page " + std::to_string(page));
}

std::set<std::uint32_t> FreePageMap::pagesToMark() const {
    const std::vector<std::uint32_t>& unused = file_.unusedFreePages();
    const std::vector<std::uint32_t> changed = file_.changedPages();
    std::set<std::uint32_t> pages(unused.begin(), unused.end());
    pages.insert(changed.begin(), changed.end());
    return pages;
}

void FreePageMap::makeRoom() {
    if (!isInline()) return addBitmapPages(false);
    // The pages left free lie in the window; the pages handed out lie in it or before it, in
    // use either way.
    const std::vector<std::uint32_t>& unused = file_.unusedFreePages();
    const std::vector<std::uint32_t> changed = file_.changedPages();
    const std::uint64_t start = windowStart();
    const std::uint64_t end = start + windowPages();
    const bool holds = std::all_of(unused.begin(), unused.end(), [&](std::uint32_t page) { return page >= start && page < end; });
    if (holds && (changed.empty() || changed.back() < end)) return;
    // A window moved to start at the first page left free, or half a window before the end of
    // the file, reaching the file's end: every page of the file from its start on has its bit.
    const std::uint32_t first =
        unused.empty() ? freeMapWindowStart(file_.pageCount(), windowPages())
                       : *std::min_element(unused.begin(), unused.end()) / kInlineMapStartMultiple * kInlineMapStartMultiple;
    if (file_.pageCount() - first <= windowPages()) return moveWindow(first);
    makeReference();
    addBitmapPages(true);
}

std::uint32_t FreePageMap::windowStart() const {
    return get32(std::as_const(file_).page(kGlobalUsageMapPage).data() + rowStart_ + kInlineMapStartOffset);
}

std::uint32_t FreePageMap::windowPages() const {
    return static_cast<std::uint32_t>((rowEnd_ - rowStart_ - kInlineMapBitsOffset) * 8);
}

void FreePageMap::moveWindow(std::uint32_t start) {
    Page& page = file_.page(kGlobalUsageMapPage);
    std::fill(page.begin() + static_cast<std::ptrdiff_t>(rowStart_ + kInlineMapBitsOffset),
              page.begin() + static_cast<std::ptrdiff_t>(rowEnd_), 0);
    put32(page.data() + rowStart_ + kInlineMapStartOffset, start);
    for (std::uint32_t free = std::max(start, file_.pageCount()); free - start < windowPages(); ++free) markFree(free);
}

void FreePageMap::makeReference() {
    Page& page = file_.page(kGlobalUsageMapPage);
    page[rowStart_] = kReferenceUsageMap;
    std::fill(page.begin() + static_cast<std::ptrdiff_t>(rowStart_ + kReferenceMapPagesOffset),
              page.begin() + static_cast<std::ptrdiff_t>(rowEnd_), 0);
}

std::size_t FreePageMap::slotAt(std::uint32_t stretch) const {
    const std::size_t at = rowStart_ + kReferenceMapPagesOffset + kReferenceMapEntrySize * std::size_t{stretch};
    if (at + kReferenceMapEntrySize > rowEnd_)
        refuse("has no room to name a bitmap page for pages " + std::to_string(std::uint64_t{stretch} * kPagesPerMapPage) + " on");
    return at;
}

void FreePageMap::addBitmapPages(bool wholeFile) {
    std::vector<std::uint32_t> added;  // stretches given a bitmap page
    // A bitmap page allocated may be appended, in a stretch of its own.
    for (bool more = true; more;) {
        more = false;
        std::set<std::uint32_t> stretches;
        if (wholeFile)
            for (std::uint32_t stretch = 0; stretch <= (file_.pageCount() - 1) / kPagesPerMapPage; ++stretch)
                stretches.insert(stretch);
        for (std::uint32_t page : pagesToMark()) stretches.insert(page / kPagesPerMapPage);
        for (std::uint32_t stretch : stretches) {
            const std::size_t at = slotAt(stretch);
            const std::uint32_t named = get32(std::as_const(file_).page(kGlobalUsageMapPage).data() + at);
            if (named != 0) {
                if (named >= file_.pageCount() || std::as_const(file_).page(named)[0] != kUsageMapPage)
                    refuse("takes page " + std::to_string(named) + " for the bitmap page of pages " +
                           std::to_string(std::uint64_t{stretch} * kPagesPerMapPage) + " on, which it is not");
                continue;
            }
            const std::uint32_t bitmap = file_.allocate();
            Page& page = file_.page(bitmap);
            page[0] = kUsageMapPage;
            page[1] = kPageMark;
            put32(file_.page(kGlobalUsageMapPage).data() + at, bitmap);
            added.push_back(stretch);
            more = true;
        }
    }
    for (std::uint32_t stretch : added)
        for (std::uint32_t free = std::max(stretch * kPagesPerMapPage, file_.pageCount()); free < (stretch + 1) * kPagesPerMapPage; ++free)
            markFree(free);
}

}  // namespace kolmar::jet::writer
