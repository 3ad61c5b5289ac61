// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folder_creation.h"

#include <windows.h>

#include "platform/wide_path.h"

namespace kolmar::platform {

int createFolder(const std::string& nativePath) {
    return CreateDirectoryW(widePath(nativePath).c_str(), nullptr) ? 0 : errnoFromWindows(GetLastError());
}

}  // namespace kolmar::platform
