// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/reader/page_reader.h"

// glib must come before libmdb's header, which includes it inside an extern "C" block.
#include <glib.h>
#include <mdbtools.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/error.h"

namespace kolmar::jet::reader {

namespace {

// The largest page number a row pointer can hold.
constexpr long long kMaximumPages = 0xFFFFFF;

// libmdb reports some problems on the standard error stream; the engine reports them itself.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
        if (null >= 0) ::close(null);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

struct PageReader::Handle {
    MdbHandle* mdb = nullptr;
    ~Handle() {
        if (mdb) {
            QuietStandardError quiet;
            mdb_close(mdb);
        }
    }
};

PageReader::PageReader(const std::string& nativePath, const std::string& displayName)
    : displayName_(displayName), handle_(std::make_unique<Handle>()) {
    int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) throw Error("Could not find file '" + displayName_ + "'.");
        throw Error("Cannot open database file '" + displayName_ + "': " + std::strerror(error) + ".");
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw Error("Cannot open database file '" + displayName_ + "': it is not a file.");
    }
    const long long size = static_cast<long long>(status.st_size);
    std::vector<std::uint8_t> header(static_cast<std::size_t>(std::min<long long>(size, 4096)));
    std::size_t got = 0;
    while (got < header.size()) {
        ssize_t n = ::pread(fd, header.data() + got, header.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    const int readError = errno;
    ::close(fd);
    if (got < header.size())
        throw Error("Cannot read database file '" + displayName_ + "': " + std::strerror(readError) + ".");

    const std::string format = "Unrecognized database format '" + displayName_ + "'";
    if (size == 0) throw Error(format + ": the file is empty.");
    auto signatureIs = [&](const char* text) {
        return header.size() >= format::kSignatureOffset + std::strlen(text) && header[0] == 0 && header[1] == 1 &&
               header[2] == 0 && header[3] == 0 &&
               std::memcmp(header.data() + format::kSignatureOffset, text, std::strlen(text)) == 0;
    };
    if (signatureIs("Standard ACE DB"))
        throw Error(format + ": an Access 2007 or later (ACE) database, which is not supported.");
    if (!signatureIs("Standard Jet DB")) throw Error(format + ": the file is not a Jet database.");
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

    {
        QuietStandardError quiet;
        handle_->mdb = mdb_open(nativePath.c_str(), MDB_NOFLAGS);
    }
    MdbHandle* mdb = handle_->mdb;
    if (!mdb || !mdb->fmt || !mdb->f || static_cast<std::size_t>(mdb->fmt->pg_size) != layout_->pageSize)
        throw Error("Cannot open database file '" + displayName_ + "'.");
    languageId_ = mdb->f->lang_id != 0 ? mdb->f->lang_id : 1033;
    codePage_ = mdb->f->code_page != 0 ? mdb->f->code_page : 1252;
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
    const std::lock_guard<std::mutex> lock(pageMutex_);
    MdbHandle* mdb = handle_->mdb;
    mdb->cur_pg = 0;  // always read: libmdb keeps one page cached
    ssize_t got = mdb_read_pg(mdb, number);
    if (got != static_cast<ssize_t>(layout_->pageSize)) damaged("page " + std::to_string(number) + " cannot be read");
    out.assign(mdb->pg_buf, mdb->pg_buf + layout_->pageSize);
}

}  // namespace kolmar::jet::reader
