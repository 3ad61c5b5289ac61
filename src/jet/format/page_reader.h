// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pages of an existing Jet 3 or Jet 4 file. The header is checked first; it gives the
// database's sort order, code page and key (pages of an encrypted file are decrypted as read). Every failure names the file: a file that is not a
// Jet database, of a version not handled, truncated or damaged.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "jet/format/jet_format.h"
#include "jet/format/checked_bytes.h"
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

}  // namespace kolmar::jet::format
