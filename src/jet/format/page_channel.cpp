// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/page_channel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

#include "jet/format/header_page.h"
#include "jet/format/rc4.h"
#include "platform/error.h"
#include "platform/file_change.h"
#include "platform/regular_file.h"
#include "platform/replacing_file.h"

namespace kolmar::jet::format {

namespace {

// The largest page number a row pointer can hold.
constexpr long long kMaximumPages = 0xFFFFFF;

}  // namespace

struct PageReader::Handle {
    explicit Handle(const std::string& nativePath) : file(std::make_unique<platform::RegularFileReader>(nativePath)) {}
    std::unique_ptr<platform::RegularFileReader> file;  // null once the file is read whole
    std::vector<std::uint8_t> bytes;                    // the file, where it cannot stay open
    std::uint32_t databaseKey = 0;                      // not 0: the pages after the first are encrypted
};

PageReader::PageReader(const std::string& nativePath, const std::string& displayName)
    : displayName_(displayName) {
    handle_ = std::make_unique<Handle>(nativePath);
    const platform::RegularFileReader& file = *handle_->file;
    if (file.fd() < 0) {
        if (file.missing()) throw Error("Could not find file '" + displayName_ + "'.");
        if (file.notRegular()) throw Error("Cannot open database file '" + displayName_ + "': it is not a file.");
        throw Error("Cannot open database file '" + displayName_ + "': " + file.reason() + ".");
    }
    const long long size = static_cast<long long>(file.size());
    std::vector<std::uint8_t> header(static_cast<std::size_t>(std::min<long long>(size, 4096)));
    if (file.readAt(0, header.data(), header.size()) != static_cast<ssize_t>(header.size()))
        throw Error("Cannot read database file '" + displayName_ + "': " + systemReason(errno) + ".");

    const std::string format = "Unrecognized database format '" + displayName_ + "'";
    if (size == 0) throw Error(format + ": the file is empty.");
    auto signatureIs = [&](const char* text) {
        return header.size() >= format::kSignatureOffset + std::strlen(text) && header[0] == 0 && header[1] == 1 &&
               header[2] == 0 && header[3] == 0 &&
               std::memcmp(header.data() + format::kSignatureOffset, text, std::strlen(text)) == 0;
    };
    if (signatureIs("Standard ACE DB"))
        throw Error(format + ": an Access 2007 or later (ACE) database, which is not supported.");
    if (!signatureIs(format::kJetSignature)) throw Error(format + ": the file is not a Jet database.");
    if (header.size() < format::kVersionOffset + 4)
        damaged("it ends inside its header after " + std::to_string(size) + " bytes (the file is truncated)");
    const std::uint32_t version = format::get32(header.data() + format::kVersionOffset);
    if (version == format::kJet3Version) {
        layout_ = &format::kJet3Layout;
    } else if (version == format::kJet4Version) {
        layout_ = &format::kJet4Layout;
    } else {
        throw Error(format + ": Jet version " + std::to_string(version) + " is not supported.");
    }
    const long long pageSize = static_cast<long long>(layout_->pageSize);
    if (size % pageSize != 0)
        damaged("its size of " + std::to_string(size) + " bytes is not a whole number of " +
                std::to_string(pageSize) + "-byte pages (the file is truncated)");
    if (size / pageSize > kMaximumPages) damaged("it is larger than a Jet database can be");
    pageCount_ = static_cast<std::uint32_t>(size / pageSize);
    if (pageCount_ <= format::kCatalogDefinitionPage)
        damaged("it ends after " + std::to_string(pageCount_) + " page" + (pageCount_ == 1 ? "" : "s") +
                ", before its catalog (the file is truncated)");

    // The header's masked area holds the sort order, the code page and the database key.
    const std::size_t masked = isJet3() ? kMaskedHeaderLengthJet3 : kMaskedHeaderLengthJet4;
    if (header.size() < kMaskedHeaderStart + masked) damaged("its header page is cut short");
    const HeaderFields fields = headerFields(header, isJet3());
    handle_->databaseKey = fields.databaseKey;
    languageId_ = fields.languageId != 0 ? fields.languageId : 1033;
    codePage_ = fields.codePage != 0 ? fields.codePage : 1252;
    // Where a file that is open cannot be replaced, the database is read whole and closed, so
    // that a change of it can take its place while the run still reads it.
    if constexpr (!platform::kOpenFilesCanBeReplaced) {
        handle_->bytes.resize(static_cast<std::size_t>(size));
        if (file.readAt(0, handle_->bytes.data(), handle_->bytes.size()) != static_cast<ssize_t>(size))
            throw Error("Cannot read database file '" + displayName_ + "': " + systemReason(errno) + ".");
        handle_->file.reset();
    }
}

PageReader::PageReader(std::span<const std::uint8_t> image, const std::string& displayName)
    : displayName_(displayName), image_(image), inMemory_(true) {
    if (image.size() % layout_->pageSize != 0 || image.size() / layout_->pageSize <= format::kCatalogDefinitionPage)
        damaged("it is not a whole number of pages holding a catalog");
    pageCount_ = static_cast<std::uint32_t>(image.size() / layout_->pageSize);
}

PageReader::~PageReader() = default;

DamagedFile::DamagedFile(const std::string& displayName, const std::string& detail)
    : Error("The database file '" + displayName + "' is damaged: " + detail +
            "; let Microsoft Access compact and repair it."),
      displayName_(displayName), detail_(detail) {}

void PageReader::damaged(const std::string& detail) const { throw DamagedFile(displayName_, detail); }

void PageReader::readPage(std::uint32_t number, PageBuffer& out, const std::string& what) {
    if (number >= pageCount_)
        damaged(what + " refers to page " + std::to_string(number) + ", beyond the end of the file (" +
                std::to_string(pageCount_) + " pages; the file is truncated)");
    if (inMemory_) {
        const auto from = image_.begin() + static_cast<std::ptrdiff_t>(std::size_t{number} * layout_->pageSize);
        out.assign(from, from + static_cast<std::ptrdiff_t>(layout_->pageSize));
        return;
    }
    out.resize(layout_->pageSize);
    const std::uint64_t offset = std::uint64_t{number} * layout_->pageSize;
    if (handle_->file) {
        const ssize_t got = handle_->file->readAt(offset, out.data(), out.size());
        if (got != static_cast<ssize_t>(layout_->pageSize)) damaged("page " + std::to_string(number) + " cannot be read");
    } else {
        std::copy_n(handle_->bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    }
    // An encrypted page: RC4 keyed with the database key and the page's number.
    if (number != 0 && handle_->databaseKey != 0) format::rc4(out.data(), out.size(), handle_->databaseKey ^ number);
}

// Pages built or changed.

PageFile::PageFile(std::span<const std::uint8_t> image) : base_(image) {
    if (image.size() % kPageSize != 0) throw std::invalid_argument("an image of a file holds whole pages");
    pages_.resize(image.size() / kPageSize);
}

void PageFile::reuse(std::vector<std::uint32_t> freePages) {
    std::sort(freePages.begin(), freePages.end(), std::greater<>());
    freePages.erase(std::unique(freePages.begin(), freePages.end()), freePages.end());
    for (std::uint32_t number : freePages)
        if (number >= pages_.size()) throw std::out_of_range("page " + std::to_string(number) + " is not in the file");
    reusable_ = std::move(freePages);
}

std::uint32_t PageFile::allocate() {
    std::uint32_t number;
    if (!reusable_.empty()) {
        number = reusable_.back();
        reusable_.pop_back();
    } else {
        number = static_cast<std::uint32_t>(pages_.size());
        pages_.emplace_back();
    }
    if (!pages_[number]) pages_[number] = std::make_unique<Page>();
    pages_[number]->fill(0);
    return number;
}

Page& PageFile::page(std::uint32_t number) {
    if (number >= pages_.size()) throw std::out_of_range("page " + std::to_string(number) + " was never allocated");
    if (!pages_[number]) {
        pages_[number] = std::make_unique<Page>();
        std::copy_n(base_.begin() + static_cast<std::ptrdiff_t>(std::size_t{number} * kPageSize), kPageSize,
                    pages_[number]->begin());
    }
    return *pages_[number];
}

const Page& PageFile::page(std::uint32_t number) const {
    if (number >= pages_.size()) throw std::out_of_range("page " + std::to_string(number) + " was never allocated");
    if (pages_[number]) return *pages_[number];
    // An unchanged page of the image: its bytes read as a page (an array of bytes).
    return *reinterpret_cast<const Page*>(base_.data() + std::size_t{number} * kPageSize);
}

std::vector<std::uint32_t> PageFile::changedPages() const {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i]) out.push_back(static_cast<std::uint32_t>(i));
    return out;
}

Bytes PageFile::bytes() const {
    Bytes out;
    out.reserve(pages_.size() * kPageSize);
    for (std::uint32_t n = 0; n < pageCount(); ++n) {
        const Page& p = page(n);
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

void writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    const auto fail = [&](const std::string& reason) {
        throw Error("Cannot write the database \"" + target.string() + "\": " + reason);
    };
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    if (target.filename().empty()) fail("the name names no file");
    std::error_code ignored;
    if (!std::filesystem::is_directory(folder, ignored)) fail("the folder \"" + folder.string() + "\" does not exist");
    try {
        platform::ReplacingFile file(target.string());
        file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        file.commit();
    } catch (const FileError& error) {
        fail(error.reason());
    }
}

}  // namespace kolmar::jet::format
