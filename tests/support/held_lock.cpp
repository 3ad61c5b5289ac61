// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/held_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace kolmar::test {

HeldLock::HeldLock(const std::filesystem::path& file, Kind kind) {
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("cannot make a pipe to the lock's holder");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start the lock's holder");
    if (pid_ == 0) {
        // The byte Jet locks on its lock file while a program has the database open.
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0666);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x10000000;
        lock.l_len = 1;
        const bool locked = kind == Kind::ByteRange ? ::fcntl(fd, F_SETLK, &lock) == 0 : ::flock(fd, LOCK_EX) == 0;
        const char answer = fd >= 0 && locked ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    char answer = 'n';
    (void)!::read(ready[0], &answer, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    if (answer != 'y') {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        throw std::runtime_error("the lock's holder could not lock " + file.string());
    }
}

HeldLock::~HeldLock() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace kolmar::test
