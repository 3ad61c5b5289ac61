// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/temporary_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kolmar::platform {

void discardTemporaryFile(int& fd, std::string& nativeTemp) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (!nativeTemp.empty()) {
        ::unlink(nativeTemp.c_str());
        nativeTemp.clear();
    }
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace kolmar::platform
