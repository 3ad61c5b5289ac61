// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/navaid_lines.h"

#include <cerrno>

#include "navdata/text_words.h"
#include "platform/io_error.h"

namespace kolmar::navdata {

void NavLine::add(char c) {
    if (raw.size() < LineWords::kLineLimit) raw.push_back(c);
    if (collapsed.size() < LineWords::kLineLimit && !(c == ' ' && !collapsed.empty() && collapsed.back() == ' '))
        collapsed.push_back(c);
}

NavLineFile::NavLineFile(std::string nativePath) : nativePath_(std::move(nativePath)) {
    errno = 0;
    file_ = std::fopen(nativePath_.c_str(), "rb");
    if (!file_) platform::throwIoError(errno, nativePath_);
    buffer_.resize(1 << 16);
    if (moreData()) {
        const std::string_view head(buffer_.data(), filled_);
        if (const auto encoding = platform::textEncoding(head); encoding != platform::TextEncoding::Ansi)
            readAllAs(encoding);
    }
}

NavLineFile::~NavLineFile() {
    if (file_) std::fclose(file_);
}

bool NavLineFile::readLine(NavLine& line) {
    line.clear();
    if (!moreData()) return false;
    while (moreData()) {
        const char c = buffer_[position_++];
        if (c == '\n') return true;
        if (c == '\r') {
            if (moreData() && buffer_[position_] == '\n') ++position_;
            return true;
        }
        line.add(c);
    }
    return true;
}

bool NavLineFile::moreData() {
    if (position_ < filled_) return true;
    if (atEnd_) return false;
    errno = 0;
    filled_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    position_ = 0;
    if (filled_ < buffer_.size()) {
        if (std::ferror(file_)) platform::throwIoError(errno ? errno : EIO, nativePath_);
        atEnd_ = true;
    }
    return filled_ > 0;
}

void NavLineFile::close() {
    if (file_ && std::fclose(file_) != 0) {
        file_ = nullptr;
        platform::throwIoError(errno ? errno : EIO, nativePath_);
    }
    file_ = nullptr;
}

void NavLineFile::readAllAs(platform::TextEncoding encoding) {
    std::string bytes(buffer_.data(), filled_);
    while (!atEnd_) {
        filled_ = 0;
        if (moreData()) bytes.append(buffer_.data(), filled_);
    }
    const std::string text = platform::ansiTextOf(bytes, encoding);
    buffer_.assign(text.begin(), text.end());
    filled_ = buffer_.size();
    position_ = 0;
}

}  // namespace kolmar::navdata
