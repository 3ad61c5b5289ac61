// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/io_error.h"

#include "platform/error.h"
#include "platform/paths.h"

#include <sys/stat.h>

#include <cerrno>

namespace kolmar::platform {

int windowsErrorCode(int errnoValue, bool folderMissing) {
    switch (errnoValue) {
        case ENOENT: return folderMissing ? 3 : 2;
        case ENOTDIR: return 3;
        case EMFILE:
        case ENFILE: return 4;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return 5;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return 112;
        case EEXIST: return 80;
        case EBUSY:
        case ETXTBSY: return 32;
        case ENAMETOOLONG: return 206;
        case EINVAL: return 87;
        case EIO: return 1117;
        default: return 31;
    }
}

std::string ioErrorText(int windowsCode) {
    switch (windowsCode) {
        case 2: return "File not found";
        case 3: return "Invalid filename";
        case 4: return "Too many open files";
        case 5: return "File access denied";
        default: return "I/O error " + std::to_string(windowsCode);
    }
}

namespace {

// True when the folder part of `nativePath` does not exist (a file name without a folder
// lies in the current directory, which exists).
bool parentFolderMissing(const std::string& nativePath) {
#ifdef _WIN32
    // The native name is the ANSI text itself, with either separator.
    std::size_t slash = nativePath.find_last_of("\\/");
    if (slash == std::string::npos) return false;
    return !folderExists(nativePath.substr(0, slash + 1));
#else
    std::size_t slash = nativePath.find_last_of('/');
    if (slash == std::string::npos) return false;
    std::string folder = slash == 0 ? std::string("/") : nativePath.substr(0, slash);
    struct stat info;
    return ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode);
#endif
}

}  // namespace

void throwIoError(int errnoValue, const std::string& nativePath) {
    throw FileError(ioErrorText(windowsErrorCode(errnoValue, errnoValue == ENOENT && parentFolderMissing(nativePath))),
                    nativePath, systemReason(errnoValue));
}

}  // namespace kolmar::platform
