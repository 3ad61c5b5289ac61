#include "platform/file_copy.h"

#include "platform/error.h"
#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

namespace kolmar::platform {

namespace {

constexpr std::size_t kBlockSize = 8192;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now; false when the system reports that data could not be written.
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The last-write time as the file's time stamp keeps it: local time in steps of two seconds.
timespec inTwoSecondSteps(const timespec& time) {
    timespec result{time.tv_sec, 0};
    std::tm local{};
    if (::localtime_r(&time.tv_sec, &local)) result.tv_sec -= local.tm_sec % 2;
    else result.tv_sec -= ((time.tv_sec % 2) + 2) % 2;
    return result;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void createFolderOf(const std::string& nativeTarget) {
    std::filesystem::path folder = std::filesystem::path(nativeTarget).parent_path();
    if (folder.empty()) return;
    std::error_code ignored;  // a folder that cannot be made shows as the target's failure
    std::filesystem::create_directories(folder, ignored);
}

}  // namespace

void copyFileWithTime(const std::string& sourceAnsi, const std::string& targetAnsi) {
    const std::string source = nativePath(sourceAnsi);
    const std::string target = nativePath(targetAnsi);

    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat sourceInfo;
    if (in.get() < 0 || ::fstat(in.get(), &sourceInfo) != 0 || S_ISDIR(sourceInfo.st_mode))
        throw Error("Cannot open file " + sourceAnsi);

    // Truncating the source by copying it onto itself would destroy it; the copy cannot be
    // created while the source is open for reading.
    struct stat targetInfo;
    if (::stat(target.c_str(), &targetInfo) == 0 && targetInfo.st_dev == sourceInfo.st_dev &&
        targetInfo.st_ino == sourceInfo.st_ino)
        throw Error("Cannot create file " + targetAnsi);

    createFolderOf(target);
    FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.get() < 0) throw Error("Cannot create file " + targetAnsi);

    // A copy that breaks off is removed rather than left looking complete (only a regular
    // file: a device named as the target stays).
    struct stat createdInfo;
    const bool regularTarget = ::fstat(out.get(), &createdInfo) == 0 && S_ISREG(createdInfo.st_mode);
    const auto removePartialCopy = [&] {
        if (regularTarget) ::unlink(target.c_str());
    };
    const auto fail = [&](const char* message) {
        out.close();
        removePartialCopy();
        throw Error(message);
    };

    char block[kBlockSize];
    for (;;) {
        ssize_t count = ::read(in.get(), block, sizeof block);
        if (count < 0) {
            if (errno == EINTR) continue;
            fail("Stream read error");
        }
        if (count == 0) break;
        if (!writeAll(out.get(), block, static_cast<std::size_t>(count))) fail("Stream write error");
    }
    if (!out.close()) {
        removePartialCopy();
        throw Error("Stream write error");
    }

    // The time stamp is set last; a failure to set it is ignored.
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = inTwoSecondSteps(sourceInfo.st_mtim);
    ::utimensat(AT_FDCWD, target.c_str(), times, 0);
}

}  // namespace kolmar::platform
