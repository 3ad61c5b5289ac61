// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An X-Plane text file being written. Lines end with CR LF. The file is written to a
// temporary file in the target's folder and moved over the target only by finish(), when it
// is complete and closed; a file that fails (or is never finished) is removed and the
// previous file stays as it was. Failures raise the input/output error texts
// ("File access denied", "I/O error 112", ...).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_checksum.h"
#include "platform/output_file.h"

namespace kolmar::xplane {

class XPlaneFile {
public:
    // Creates the temporary file for `path`. A target that exists but cannot be written
    // fails with "File access denied", as replacing it in place would.
    explicit XPlaneFile(std::string path);
    ~XPlaneFile();  // removes the temporary file unless finished
    XPlaneFile(const XPlaneFile&) = delete;
    XPlaneFile& operator=(const XPlaneFile&) = delete;

    // The line and CR LF; a control character other than the tab is written as a blank.
    void writeLine(std::string_view line);
    // Writes the terminator line "99", closes the file and moves it over the target. Writing
    // after it fails with "I/O error 103". `beforeReplacing`, when given, is called when the
    // file is complete, just before it takes the target's place; an error it raises leaves the
    // target as it was.
    void finish(const std::function<void()>& beforeReplacing = {});
    // From now on the bytes written are summed (SHA-256); contentSum() gives the sum so far.
    void sumContent() { sum_ = std::make_unique<platform::Sha256>(); }
    std::string contentSum() const { return sum_ ? sum_->hex() : std::string(); }
    std::size_t linesWritten() const { return lines_; }
    const std::string& path() const { return path_; }

private:
    void flushBuffer();
    void write(const char* data, std::size_t size);

    std::string path_;  // the target, in the file system's spelling
    std::unique_ptr<platform::OutputFile> file_;  // null once finished
    std::string buffer_;
    std::size_t lines_ = 0;
    std::unique_ptr<platform::Sha256> sum_;
};

}  // namespace kolmar::xplane
