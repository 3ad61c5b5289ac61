// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of an old navaid file as the classic run reads them: a line ends at LF, at CR LF
// or at a CR alone (files saved with the old Macintosh line ends); a last line without a line
// end is still a line; only the first 255 characters of a line carry words, so a line is kept
// only that far and lines of any length cost no more memory. A file saved in UTF-16, or in
// UTF-8 with its mark, is converted to the ANSI code page as a whole and read from memory.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"

namespace kolmar::navdata {

// One line: as read, and with its runs of blanks collapsed (the form a marker row is read
// in), each cut to the first 255 characters.
struct NavLine {
    std::string raw;
    std::string collapsed;

    void clear() {
        raw.clear();
        collapsed.clear();
    }
    void add(char c);
    bool startsWith(std::string_view prefix) const { return std::string_view(raw).substr(0, prefix.size()) == prefix; }
};

class NavLineFile {
public:
    // Opens the file; a failure is the platform's input/output error naming it.
    explicit NavLineFile(std::string nativePath);
    ~NavLineFile();
    NavLineFile(const NavLineFile&) = delete;
    NavLineFile& operator=(const NavLineFile&) = delete;

    // Reads the next line into `line`; false when the file holds no further data.
    bool readLine(NavLine& line);
    // True when the file holds data after what has been read.
    bool moreData();
    void close();

private:
    void readAllAs(platform::TextEncoding encoding);

    std::string nativePath_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t filled_ = 0;
    std::size_t position_ = 0;
    bool atEnd_ = false;
};

}  // namespace kolmar::navdata
