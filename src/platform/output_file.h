// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file written beside the file it replaces, for the program's output files: the bytes go to a
// temporary file in the target's folder, which takes the target's place only when replace()
// is called; until then, and when the object is dropped, the target stays as it was. A link in
// the target's place is followed, as writing the file in place would: the link stays and the
// file it names is replaced. A replaced file keeps its permission bits (and, for the
// administrator, its owner). Failures raise the input/output error texts (io_error.h).

#include <cstddef>
#include <string>

namespace kolmar::platform {

class OutputFile {
public:
    // Creates the temporary file for `nativeTarget`. A target that exists but cannot be
    // written (a folder, a read-only file) fails with "File access denied", as replacing it
    // in place would.
    explicit OutputFile(const std::string& nativeTarget);
    ~OutputFile();  // removes the temporary file unless replaced
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const char* data, std::size_t size);
    // Writes the file to the disk and closes it; nothing can be written after it.
    void close();
    // Moves the closed file over the target.
    void replace();
    // Removes the temporary file; the target stays as it was.
    void discard();

    const std::string& nativeTarget() const { return nativeTarget_; }

private:
    [[noreturn]] void fail(int errnoValue);

    std::string nativeTarget_;
    std::string nativeTemp_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace kolmar::platform
