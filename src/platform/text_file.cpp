// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text_file.h"

#include <cerrno>
#include <string>

#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/unicode_text.h"

namespace kolmar::platform {

namespace {

constexpr std::size_t kBlockSize = 1 << 16;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

}  // namespace

TextEncoding textEncoding(std::string_view head) {
    if (head.starts_with(kUtf8Mark)) return TextEncoding::Utf8WithMark;
    if (const auto order = utf16ByteOrder(head))
        return *order == ByteOrder::LittleEndian ? TextEncoding::Utf16LittleEndian : TextEncoding::Utf16BigEndian;
    return TextEncoding::Ansi;
}

std::string ansiTextOf(std::string_view bytes, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Ansi:
            break;
        case TextEncoding::Utf8WithMark:
            if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
            return utf8ToAnsi(bytes);
        case TextEncoding::Utf16LittleEndian:
            return utf8ToAnsi(utf8FromUtf16Bytes(bytes, ByteOrder::LittleEndian));
        case TextEncoding::Utf16BigEndian:
            return utf8ToAnsi(utf8FromUtf16Bytes(bytes, ByteOrder::BigEndian));
    }
    return std::string(bytes);
}

TextLineReader::TextLineReader(const std::string& ansiPath, bool mayBeMissing)
    : ansiPath_(ansiPath), file_(nativePath(ansiPath)) {
    if (file_.fd() < 0) {
        missing_ = file_.missing();
        if (!missing_ || !mayBeMissing) fail(file_.reason());
        atEnd_ = true;
        return;
    }
    fill();
    const TextEncoding encoding = textEncoding(buffer_);
    if (encoding == TextEncoding::Ansi) return;
    // A text in another encoding is converted as a whole; such files are rare and small.
    while (fill()) {
    }
    buffer_ = ansiTextOf(buffer_, encoding);
}

void TextLineReader::fail(const std::string& reason) const {
    throw FileError("Cannot read " + ansiPath_ + ": " + reason, nativePath(ansiPath_), reason, "Cannot read");
}

bool TextLineReader::fill() {
    if (atEnd_) return false;
    if (position_ > 0) {
        buffer_.erase(0, position_);
        position_ = 0;
    }
    const std::size_t filled = buffer_.size();
    buffer_.resize(filled + kBlockSize);
    const ssize_t count = file_.read(buffer_.data() + filled, kBlockSize);
    if (count < 0) {
        const int reason = errno;
        buffer_.resize(filled);
        fail(systemReason(reason));
    }
    buffer_.resize(filled + static_cast<std::size_t>(count));
    if (count == 0) atEnd_ = true;
    return count > 0;
}

bool TextLineReader::readLine(std::string& line) {
    line.clear();
    std::size_t scanned = 0;  // bytes from position_ on known to hold no line end
    for (;;) {
        std::size_t end = buffer_.find_first_of("\r\n", position_ + scanned);
        if (end != std::string::npos && buffer_[end] == '\r' && end + 1 == buffer_.size()) {
            // Whether an LF follows the CR is in the next block; reading it moves the buffer.
            const std::size_t offset = end - position_;
            fill();
            end = position_ + offset;
        }
        const std::size_t length = end == std::string::npos ? buffer_.size() - position_ : end - position_;
        if (length > kLineLimit) {
            ++lineNumber_;
            fail("line " + std::to_string(lineNumber_) + " is longer than " + std::to_string(kLineLimit) + " bytes");
        }
        if (end != std::string::npos) {
            line.assign(buffer_, position_, length);
            position_ = end + 1;
            if (buffer_[end] == '\r' && position_ < buffer_.size() && buffer_[position_] == '\n') ++position_;
            ++lineNumber_;
            return true;
        }
        scanned = length;
        if (!fill()) {
            if (position_ == buffer_.size()) return false;
            line.assign(buffer_, position_, std::string::npos);
            position_ = buffer_.size();
            ++lineNumber_;
            return true;
        }
    }
}

std::string readTextFileIfPresent(const std::string& ansiPath) {
    TextLineReader reader(ansiPath);
    std::string text;
    for (std::string line; reader.readLine(line);) (text += line) += '\n';
    return text;
}

std::string readTextFile(const std::string& ansiPath) {
    TextLineReader reader(ansiPath, false);
    std::string text;
    for (std::string line; reader.readLine(line);) (text += line) += '\n';
    return text;
}

std::string readTextHead(const std::string& ansiPath, std::size_t lines) {
    TextLineReader reader(ansiPath);
    std::string text;
    std::string line;
    for (std::size_t n = 0; n < lines && reader.readLine(line); ++n) (text += line) += '\n';
    return text;
}

}  // namespace kolmar::platform
