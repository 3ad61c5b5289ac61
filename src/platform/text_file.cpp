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
    // The encoding is known from the first bytes; with it the rest is converted block by
    // block, so that no more than a block and a line are ever held.
    const std::size_t first = readBlock();
    encoding_ = textEncoding(undecoded_);
    if (encoding_ == TextEncoding::Utf8WithMark) undecoded_.erase(0, kUtf8Mark.size());
    decode(first == 0);
}

void TextLineReader::fail(const std::string& reason) const {
    throw FileError("Cannot read " + pathText(ansiPath_) + ": " + reason, nativePath(ansiPath_), reason, "Cannot read");
}

std::size_t TextLineReader::readBlock() {
    const std::size_t filled = undecoded_.size();
    undecoded_.resize(filled + kBlockSize);
    const ssize_t count = file_.read(undecoded_.data() + filled, kBlockSize);
    if (count < 0) {
        const int reason = errno;
        undecoded_.resize(filled);
        fail(systemReason(reason));
    }
    undecoded_.resize(filled + static_cast<std::size_t>(count));
    return static_cast<std::size_t>(count);
}

namespace {

// How many of the bytes form whole characters of the encoding: a character cut by the end of
// a block waits for the next one.
std::size_t wholeCharacters(std::string_view bytes, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Ansi:
            break;
        case TextEncoding::Utf8WithMark: {
            // A lead byte among the last three whose sequence runs past the end.
            for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
                const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
                if (c < 0x80) break;
                if (c < 0xC0) continue;
                const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                return length > back ? bytes.size() - back : bytes.size();
            }
            break;
        }
        case TextEncoding::Utf16LittleEndian:
        case TextEncoding::Utf16BigEndian: {
            std::size_t whole = bytes.size() & ~std::size_t{1};
            if (whole >= 2) {
                const bool little = encoding == TextEncoding::Utf16LittleEndian;
                const auto high = static_cast<unsigned char>(bytes[whole - (little ? 1 : 2)]);
                if (high >= 0xD8 && high <= 0xDB) whole -= 2;  // the first of a surrogate pair
            }
            return whole;
        }
    }
    return bytes.size();
}

}  // namespace

void TextLineReader::decode(bool atEnd) {
    if (position_ > 0) {
        buffer_.erase(0, position_);
        position_ = 0;
    }
    const std::size_t whole = atEnd ? undecoded_.size() : wholeCharacters(undecoded_, encoding_);
    if (encoding_ == TextEncoding::Ansi)
        buffer_.append(undecoded_, 0, whole);
    else if (encoding_ == TextEncoding::Utf8WithMark)
        buffer_ += utf8ToAnsi(std::string_view(undecoded_).substr(0, whole));  // its mark taken off at the start
    else if (whole > 0)
        buffer_ += ansiTextOf(std::string_view(undecoded_).substr(0, whole), encoding_);
    undecoded_.erase(0, whole);
    atEnd_ = atEnd;
}

bool TextLineReader::fill() {
    if (atEnd_) return false;
    const std::size_t before = buffer_.size() - position_;
    decode(readBlock() == 0);
    return buffer_.size() - position_ > before || !atEnd_;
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
