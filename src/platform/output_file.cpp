// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/output_file.h"

#include "platform/io_error.h"
#ifdef _WIN32
#include "platform/wide_path.h"
#endif

namespace kolmar::platform {

OutputFile::OutputFile(const std::string& nativeTarget) {
    ReplaceOptions options;
    options.link = ReplaceOptions::Link::Followed;
    options.target = ReplaceOptions::Target::WritableFile;
    options.metadata = ReplaceOptions::Metadata::PermissionsAndOwner;
    failOn(file_.create(nativeTarget, options));
}

void OutputFile::write(const char* data, std::size_t size) { failOn(file_.write(data, size)); }

void OutputFile::close() { failOn(file_.close()); }

// The file is in place once moved; a folder that cannot be put on the disk does not undo that.
void OutputFile::replace() { failOn(file_.replace()); }

void OutputFile::failOn(const std::string& reason) {
    if (reason.empty()) return;
    file_.discard();
#ifdef _WIN32
    throwIoError(errnoFromWindows(static_cast<unsigned long>(file_.error())), file_.nativeTarget());
#else
    throwIoError(file_.error(), file_.nativeTarget());
#endif
}

}  // namespace kolmar::platform
