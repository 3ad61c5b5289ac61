// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's output files, replaced safely (safe_replace.h): the bytes go to a temporary
// file in the target's folder, which takes the target's place only when replace() is called;
// until then, and when the object is dropped, the target stays as it was. A link in the target's
// place is followed, as writing the file in place would: the link stays and the file it names is
// replaced. A replaced file keeps its permission bits (and, for the administrator, its owner).
// Failures raise the input/output error texts (io_error.h).

#include <cstddef>
#include <string>

#include "platform/safe_replace.h"

namespace kolmar::platform {

class OutputFile {
public:
    // Creates the temporary file for `nativeTarget`. A target that exists but cannot be
    // written (a folder, a read-only file) fails with "File access denied", as replacing it
    // in place would.
    explicit OutputFile(const std::string& nativeTarget);

    void write(const char* data, std::size_t size);
    // Writes the file to the disk and closes it; nothing can be written after it.
    void close();
    // Moves the closed file over the target.
    void replace();
    // Removes the temporary file; the target stays as it was.
    void discard() { file_.discard(); }

    const std::string& nativeTarget() const { return file_.nativeTarget(); }

private:
    // Raises the error of a failed step (none when `reason` is empty); the temporary file goes.
    void failOn(const std::string& reason);

    SafeReplace file_;
};

}  // namespace kolmar::platform
