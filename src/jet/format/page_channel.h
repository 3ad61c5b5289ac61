// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pages of a Jet file, read and written (jet/format/jet_format.h says what lies where).
// PageReader reads the pages of an existing Jet 3 or Jet 4 file: the header is checked first;
// it gives the database's sort order, code page and key (pages of an encrypted file are
// decrypted as read). Every failure names the file: a file that is not a Jet database, of a
// version not handled, truncated or damaged. PageFile holds the pages of a Jet 4 file being
// built or changed: builders allocate pages in the order they need them and fill them in
// place; a change copies a page of the file it changes when it first gives it out for change.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "jet/format/byte_order.h"
#include "jet/format/checked_bytes.h"
#include "jet/format/jet_format.h"
#include "platform/error.h"

namespace kolmar::jet::format {

// "The database file '<file>' is damaged: <detail>; let Microsoft Access compact and repair
// it.": what the file holds cannot be read as Jet wrote it. The detail stays at hand for a
// caller that tells more of what to do (the changer: keeping the file unchanged).
class DamagedFile : public Error {
public:
    DamagedFile(const std::string& displayName, const std::string& detail);
    const std::string& displayName() const { return displayName_; }
    const std::string& detail() const { return detail_; }

private:
    std::string displayName_;
    std::string detail_;
};

class PageReader {
public:
    // Opens the file at `nativePath`; errors name it as `displayName` (the ANSI path).
    PageReader(const std::string& nativePath, const std::string& displayName);
    // Reads the pages of an unencrypted Jet 4 file held in memory (the changer's image of a
    // file); the header has been checked by the caller. `image` must outlive the reader.
    PageReader(std::span<const std::uint8_t> image, const std::string& displayName);
    ~PageReader();
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    const format::Layout& layout() const { return *layout_; }
    bool isJet3() const { return layout_->version == format::kJet3Version; }
    std::size_t pageSize() const { return layout_->pageSize; }
    std::uint32_t pageCount() const { return pageCount_; }
    int languageId() const { return languageId_; }
    int codePage() const { return codePage_; }

    // Reads page `number` into `out`; `what` names what refers to it, for the message when
    // the page lies beyond the end of the file. Several threads may read at once.
    void readPage(std::uint32_t number, PageBuffer& out, const std::string& what);

    // Raises DamagedFile.
    [[noreturn]] void damaged(const std::string& detail) const;

private:
    struct Handle;

    std::string displayName_;
    std::unique_ptr<Handle> handle_;
    std::span<const std::uint8_t> image_;
    bool inMemory_ = false;
    const format::Layout* layout_ = &format::kJet4Layout;
    std::uint32_t pageCount_ = 0;
    int languageId_ = 1033;
    int codePage_ = 1252;
};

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
