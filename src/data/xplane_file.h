// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An X-Plane text file being written. Lines end with CR LF. The file is written to a
// temporary file in the target's folder and moved over the target only by finish(), when it
// is complete and closed; a file that fails (or is never finished) is removed and the
// previous file stays as it was. Failures raise the input/output error texts
// ("File access denied", "I/O error 112", ...).

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace kolmar::data {

class XPlaneFile {
public:
    // Creates the temporary file for `ansiPath`. A target that exists but cannot be written
    // fails with "File access denied", as replacing it in place would.
    explicit XPlaneFile(std::string ansiPath);
    ~XPlaneFile();  // removes the temporary file unless finished
    XPlaneFile(const XPlaneFile&) = delete;
    XPlaneFile& operator=(const XPlaneFile&) = delete;

    void writeLine(std::string_view line);  // the line and CR LF
    // Writes the terminator line "99", closes the file and moves it over the target. Writing
    // after it fails with "I/O error 103". `beforeReplacing`, when given, is called with the
    // complete file's name just before it takes the target's place; an error it raises
    // leaves the target as it was.
    void finish(const std::function<void(const std::string& nativeComplete)>& beforeReplacing = {});
    std::size_t linesWritten() const { return lines_; }
    const std::string& path() const { return path_; }

private:
    [[noreturn]] void fail(int errnoValue);
    void discard();

    std::string path_;        // ANSI target
    std::string nativeTarget_;
    std::string nativeTemp_;
    std::FILE* file_ = nullptr;
    std::size_t lines_ = 0;
};

}  // namespace kolmar::data
