// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A regular file written beside the file it replaces and moved over it only when complete
// (safe_replace.h): the new content goes into a temporary file in the target's folder, which
// commit() renames over the target. Until then, and when the object is dropped, the target stays
// as it was. Nothing is ever written through a link or into a named pipe, device or folder: a
// link in the target's place is replaced itself, and the others are refused before anything is
// made. A replaced file keeps its permission bits.

#include <ctime>
#include <string>

#include "platform/safe_replace.h"

namespace kolmar::platform {

class ReplacingFile {
public:
    // Checks what is in the place of `target` and creates the temporary file (and the
    // target's folder when it is missing). Failures raise kolmar::FileError "Cannot create
    // file %s" (the name as given): a folder, named pipe or device in the target's place, a
    // target that the user may not write, a folder where no file can be made.
    explicit ReplacingFile(const std::string& target);

    // Writes all bytes; a failure raises "Stream write error".
    void write(const char* data, std::size_t size);
    // The last-write time the file gets when it is committed.
    void setModificationTime(const timespec& time) { file_.setModificationTime(time); }
    // Writes the file to the disk, closes it and moves it over the target; a failure raises
    // "Stream write error" (the temporary file is removed, the target stays).
    void commit();

    const std::string& nativeTarget() const { return file_.nativeTarget(); }

private:
    void failWritingOn(const std::string& reason);

    std::string target_;  // as given
    SafeReplace file_;
};

}  // namespace kolmar::platform
