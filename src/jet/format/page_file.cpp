// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/page_file.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "platform/error.h"
#include "platform/replacing_file.h"

namespace kolmar::jet::format {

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
