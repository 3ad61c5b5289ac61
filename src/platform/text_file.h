// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text files that X-Plane, another program or the user wrote, read as every reader of the
// program reads them: only a regular file (a named pipe or a device would block or never
// end); a text saved in UTF-16 (either byte order, with or without its mark) or in UTF-8 with
// its mark converted to the ANSI code page; 8-bit text taken as it is; a line ends at LF, at
// CR LF or at a CR alone; and no line longer than kLineLimit bytes, so that a file without
// line ends is refused instead of read whole into one line.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/regular_file.h"

namespace kolmar::platform {

enum class TextEncoding { Ansi, Utf8WithMark, Utf16LittleEndian, Utf16BigEndian };

// The encoding of a text that begins with these bytes.
TextEncoding textEncoding(std::string_view head);

// Bytes of a text in `encoding` as ANSI text, a mark at the front dropped; characters the
// code page lacks become "?".
std::string ansiTextOf(std::string_view bytes, TextEncoding encoding);

class TextLineReader {
public:
    // Far more than any line of X-Plane's files (their version line has at most 1024
    // characters) or of an apt.dat.
    static constexpr std::size_t kLineLimit = 1 << 16;

    // Opens `ansiPath`. A file that is missing (or whose folder is) gives missing() when it
    // may be missing; any other failure, and anything but a regular file in its place, fails
    // naming the file.
    explicit TextLineReader(const std::string& ansiPath, bool mayBeMissing = true);
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    bool missing() const { return missing_; }
    // The next line without its line end; false when the file holds no further line. A line
    // longer than kLineLimit, or a failed read, fails naming the file and the line.
    bool readLine(std::string& line);
    // The number of the line read last, from 1.
    std::size_t lineNumber() const { return lineNumber_; }

private:
    // Reads a block of the file behind the bytes not yet converted; the count read.
    std::size_t readBlock();
    // Converts the whole characters read into text behind the lines not yet read.
    void decode(bool atEnd);
    // Reads and converts the next block; false when the file holds no more.
    bool fill();
    [[noreturn]] void fail(const std::string& reason) const;

    std::string ansiPath_;
    RegularFileReader file_;
    bool missing_ = false;
    TextEncoding encoding_ = TextEncoding::Ansi;
    std::string undecoded_;  // bytes read and not yet converted
    std::string buffer_;     // text converted, from position_ on not yet read
    std::size_t position_ = 0;
    bool atEnd_ = false;
    std::size_t lineNumber_ = 0;
};

// The whole text of the file, every line followed by LF; empty when the file is missing.
std::string readTextFileIfPresent(const std::string& ansiPath);
// The same, with a missing file an error naming it.
std::string readTextFile(const std::string& ansiPath);
// The first `lines` lines of the file, each followed by LF; empty when it is missing.
std::string readTextHead(const std::string& ansiPath, std::size_t lines);

}  // namespace kolmar::platform
