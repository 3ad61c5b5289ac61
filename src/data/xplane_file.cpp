// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/xplane_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/xplane_text.h"
#include "platform/error.h"
#include "platform/io_error.h"
#include "platform/paths.h"

namespace kolmar::data {

namespace {

// Output is buffered in blocks of this size; a world-scale navaid file is some megabytes.
constexpr std::size_t kBufferSize = 1 << 16;

// The runtime's code for a file that is not open.
constexpr int kFileNotOpen = 103;

// Permission bits of a newly created file: rw for everyone, less the process's umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// Splits a native path into its folder (with trailing '/', "" for the current folder) and name.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder.clear();
        name = path;
    } else {
        folder = path.substr(0, slash + 1);
        name = path.substr(slash + 1);
    }
}

}  // namespace

XPlaneFile::XPlaneFile(std::string path) : path_(std::move(path)) {
    nativeTarget_ = platform::nativePath(path_);

    // A link is followed, as writing the file in place would: the link stays and its target
    // is replaced.
    struct stat linkInfo {};
    if (::lstat(nativeTarget_.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(nativeTarget_.c_str(), resolved) != nullptr) nativeTarget_ = resolved;
    }

    mode_t mode = newFileMode();
    struct stat targetInfo {};
    const bool targetExists = ::stat(nativeTarget_.c_str(), &targetInfo) == 0;
    if (targetExists) {
        // A folder of that name, or a read-only file, cannot be replaced by writing it; the
        // rename below could still replace the file, so the check is made here.
        if (S_ISDIR(targetInfo.st_mode)) fail(EACCES);
        // Checked for the effective user, who is the one that would write it.
        if (::faccessat(AT_FDCWD, nativeTarget_.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
        mode = targetInfo.st_mode & 07777;
    }

    std::string folder, name;
    splitPath(nativeTarget_, folder, name);
    std::string pattern = folder + "." + name + ".tmp-XXXXXX";
    std::vector<char> templ(pattern.begin(), pattern.end());
    templ.push_back('\0');
    const int fd = ::mkstemp(templ.data());
    if (fd < 0) fail(errno);
    nativeTemp_ = templ.data();

    if (::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        fail(error);
    }
    if (targetExists && ::geteuid() == 0) {
        // Replacing another user's file keeps it theirs; failure only leaves root as owner.
        [[maybe_unused]] const int ignored = ::fchown(fd, targetInfo.st_uid, targetInfo.st_gid);
    }

    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        const int error = errno;
        ::close(fd);
        fail(error);
    }
    std::setvbuf(file_, nullptr, _IOFBF, kBufferSize);
}

XPlaneFile::~XPlaneFile() { discard(); }

void XPlaneFile::writeLine(std::string_view line) {
    // Writing to a file that is no longer open, as the runtime has always reported it.
    if (file_ == nullptr) throw Error(platform::ioErrorText(kFileNotOpen));
    // A control character other than the tab would end or break the line for X-Plane's readers.
    std::string cleaned;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if ((c >= 32 && c != 127) || c == '\t') continue;
        if (cleaned.empty()) cleaned.assign(line);
        cleaned[i] = ' ';
    }
    if (!cleaned.empty()) line = cleaned;
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fwrite("\r\n", 1, 2, file_) != 2)
        fail(errno != 0 ? errno : EIO);
    if (sum_) {
        sum_->update(line.data(), line.size());
        sum_->update("\r\n", 2);
    }
    ++lines_;
}

void XPlaneFile::finish(const std::function<void()>& beforeReplacing) {
    writeLine(kTerminatorLine);
    errno = 0;
    if (std::fflush(file_) != 0) fail(errno != 0 ? errno : EIO);
    if (::fsync(::fileno(file_)) != 0 && errno != EINVAL && errno != EROFS) fail(errno);
    std::FILE* f = file_;
    file_ = nullptr;
    if (std::fclose(f) != 0) fail(errno != 0 ? errno : EIO);
    if (beforeReplacing) {
        try {
            beforeReplacing();
        } catch (...) {
            discard();
            throw;
        }
    }
    if (std::rename(nativeTemp_.c_str(), nativeTarget_.c_str()) != 0) fail(errno);
    nativeTemp_.clear();
}

void XPlaneFile::fail(int errnoValue) {
    discard();
    platform::throwIoError(errnoValue, nativeTarget_);
}

void XPlaneFile::discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!nativeTemp_.empty()) {
        ::unlink(nativeTemp_.c_str());
        nativeTemp_.clear();
    }
}

}  // namespace kolmar::data
