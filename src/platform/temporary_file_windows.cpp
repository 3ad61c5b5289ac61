// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/temporary_file.h"

#include <windows.h>

#include "platform/wide_path.h"

namespace kolmar::platform {

void discardTemporaryFile(void*& handle, std::string& nativeTemp) {
    if (handle) {
        CloseHandle(static_cast<HANDLE>(handle));
        handle = nullptr;
    }
    if (!nativeTemp.empty()) {
        DeleteFileW(wideFromUtf8(nativeTemp).c_str());
        nativeTemp.clear();
    }
}

}  // namespace kolmar::platform
