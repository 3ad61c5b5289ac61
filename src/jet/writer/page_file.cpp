// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/writer/page_file.h"

#include "platform/error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <cstring>
#include <random>
#include <stdexcept>

namespace kolmar::jet::writer {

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

namespace {

[[noreturn]] void fail(const std::filesystem::path& target, const std::string& reason) {
    throw Error("Cannot write the database \"" + target.string() + "\": " + reason);
}

std::string reasonFor(int errnoValue, const std::filesystem::path& folder) {
    std::string reason = std::strerror(errnoValue);
    if (errnoValue == ENOENT) {
        std::error_code ignored;
        if (!std::filesystem::is_directory(folder, ignored)) reason = "the folder \"" + folder.string() + "\" does not exist";
    }
    return reason;
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    if (target.filename().empty()) fail(target, "the name names no file");

    // A fresh temporary name beside the target (same folder, so that the rename is atomic).
    std::random_device device;
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                              std::to_string(device() % 1000000) + ".tmp");
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) fail(target, reasonFor(errno, folder));
    }
    if (fd < 0) fail(target, "no temporary file could be created beside it");

    // A file that is replaced keeps its permission bits.
    struct stat existing;
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(fd, existing.st_mode & 07777);
    }

    auto abandon = [&](int errnoValue) {
        ::close(fd);
        ::unlink(temporary.c_str());
        fail(target, reasonFor(errnoValue, folder));
    };

    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon(errno);
        }
        if (n == 0) abandon(ENOSPC);
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) abandon(errno);
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        fail(target, reasonFor(error, folder));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        fail(target, reasonFor(error, folder));
    }
}

}  // namespace kolmar::jet::writer
