// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/replacing_file.h"

#include "platform/error.h"
#include "platform/paths.h"

namespace kolmar::platform {

ReplacingFile::ReplacingFile(const std::string& target) : target_(target) {
    ReplaceOptions options;
    options.link = ReplaceOptions::Link::Replaced;
    options.target = ReplaceOptions::Target::WritableRegularFile;
    options.metadata = ReplaceOptions::Metadata::Permissions;
    options.makeFolder = true;
    if (const std::string reason = file_.create(nativePath(target), options); !reason.empty()) {
        file_.discard();
        throw FileError("Cannot create file " + pathText(target_), file_.nativeTarget(), reason, "Cannot create file");
    }
}

void ReplacingFile::write(const char* data, std::size_t size) { failWritingOn(file_.write(data, size)); }

// The file is in place once moved; a folder that cannot be put on the disk does not undo that.
void ReplacingFile::commit() {
    failWritingOn(file_.close());
    failWritingOn(file_.replace());
}

void ReplacingFile::failWritingOn(const std::string& reason) {
    if (reason.empty()) return;
    file_.discard();
    throw FileError("Stream write error", file_.nativeTarget(), reason);
}

}  // namespace kolmar::platform
