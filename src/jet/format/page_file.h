// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pages of a Jet 4 database file being built (jet/format/jet_format.h says what lies where).
// Builders allocate pages here, in the order they need them, and fill them in place.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "jet/format/byte_order.h"
#include "jet/format/jet_format.h"

namespace kolmar::jet::format {

// The writer speaks the file format's terms (page kinds, field places, flags).
using namespace format;

// The writer makes Jet 4 files.
inline constexpr const Layout& kLayout = kJet4Layout;
inline constexpr std::size_t kPageSize = kJet4Layout.pageSize;

using Page = std::array<std::uint8_t, kPageSize>;

// A row's address as data pages and long-value references store it: the page number in the
// upper three bytes, the row number on that page in the low byte.
struct RowPointer {
    std::uint32_t page = 0;
    std::uint8_t row = 0;
    std::uint32_t encoded() const { return makePointer(page, row); }
    friend bool operator==(const RowPointer&, const RowPointer&) = default;
};

class PageFile {
public:
    // An empty file.
    PageFile() = default;
    // The pages of an existing file, to be changed: `image` holds whole pages and stays in
    // place while the page file lives; a page is copied when it is first given out for change.
    explicit PageFile(std::span<const std::uint8_t> image);

    // Pages that allocate() hands out before it appends any: free pages of an existing file.
    void reuse(std::vector<std::uint32_t> freePages);

    // A page filled with zeros, reused or appended; returns its number.
    std::uint32_t allocate();
    // A page to change (it counts as changed) or to read.
    Page& page(std::uint32_t number);
    const Page& page(std::uint32_t number) const;
    std::uint32_t pageCount() const { return static_cast<std::uint32_t>(pages_.size()); }

    // The pages allocated or given out for change since the file was made, ascending.
    std::vector<std::uint32_t> changedPages() const;
    // The pages offered for reuse that allocate() has not handed out.
    const std::vector<std::uint32_t>& unusedFreePages() const { return reusable_; }

    // The whole file as bytes.
    Bytes bytes() const;

private:
    std::span<const std::uint8_t> base_;
    // Null: the page of `base_`, unchanged; otherwise a page allocated or given out for change.
    std::vector<std::unique_ptr<Page>> pages_;
    std::vector<std::uint32_t> reusable_;  // descending, the next one last
};

// Writes `bytes` to `target` so that a failure leaves no half-written file behind: the bytes
// go to a temporary file in the target's folder, which replaces the target only when every
// byte is on disk; a replaced file keeps its permission bits, and a read-only one is refused.
// Raises kolmar::Error naming the file and the reason on failure.
void writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

}  // namespace kolmar::jet::format
