// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xplane_file.h"

#include "xplane/xplane_text.h"
#include "platform/error.h"
#include "platform/io_error.h"
#include "platform/paths.h"

namespace kolmar::xplane {

namespace {

// Output is buffered in blocks of this size; a world-scale navaid file is some megabytes.
constexpr std::size_t kBufferSize = 1 << 16;

// The runtime's code for a file that is not open.
constexpr int kFileNotOpen = 103;

}  // namespace

XPlaneFile::XPlaneFile(std::string path)
    : path_(std::move(path)), file_(std::make_unique<platform::OutputFile>(platform::nativePath(path_))) {
    buffer_.reserve(kBufferSize);
}

XPlaneFile::~XPlaneFile() = default;

void XPlaneFile::flushBuffer() {
    write(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void XPlaneFile::write(const char* data, std::size_t size) {
    try {
        file_->write(data, size);
    } catch (...) {
        file_.reset();  // the temporary file is gone; writing on fails as to a closed file
        throw;
    }
}

void XPlaneFile::writeLine(std::string_view line) {
    // Writing to a file that is no longer open, as the runtime has always reported it.
    if (!file_) throw Error(platform::ioErrorText(kFileNotOpen));
    // A control character other than the tab would end or break the line for X-Plane's readers.
    std::string cleaned;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if ((c >= 32 && c != 127) || c == '\t') continue;
        if (cleaned.empty()) cleaned.assign(line);
        cleaned[i] = ' ';
    }
    if (!cleaned.empty()) line = cleaned;
    if (buffer_.size() + line.size() + 2 > kBufferSize) flushBuffer();
    if (line.size() + 2 > kBufferSize) {
        write(line.data(), line.size());
        write("\r\n", 2);
    } else {
        buffer_.append(line);
        buffer_.append("\r\n", 2);
    }
    if (sum_) {
        sum_->update(line.data(), line.size());
        sum_->update("\r\n", 2);
    }
    ++lines_;
}

void XPlaneFile::finish(const std::function<void()>& beforeReplacing) {
    writeLine(kTerminatorLine);
    flushBuffer();
    const std::unique_ptr<platform::OutputFile> file = std::move(file_);
    file->close();
    if (beforeReplacing) beforeReplacing();  // an error leaves the target; the file goes with `file`
    file->replace();
}

}  // namespace kolmar::xplane
