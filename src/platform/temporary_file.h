// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The temporary file that a file written beside its target (OutputFile, ReplacingFile) fills
// before moving it into the target's place.

#include <sys/types.h>

#include <string>

namespace kolmar::platform {

#ifdef _WIN32
// Closes `handle` unless null and deletes the file `nativeTemp` names unless empty; both are
// cleared. Failures are ignored: the file is given up.
void discardTemporaryFile(void*& handle, std::string& nativeTemp);
#else
// Closes `fd` unless negative and removes the file `nativeTemp` names unless empty; both are
// cleared. Failures are ignored: the file is given up.
void discardTemporaryFile(int& fd, std::string& nativeTemp);

// Permission bits of a newly created file: rw for everyone, less the process's umask.
mode_t newFileMode();
#endif

}  // namespace kolmar::platform
