// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folder_creation.h"

#include <sys/stat.h>

#include <cerrno>

namespace kolmar::platform {

int createFolder(const std::string& nativePath) { return ::mkdir(nativePath.c_str(), 0777) == 0 ? 0 : errno; }

}  // namespace kolmar::platform
